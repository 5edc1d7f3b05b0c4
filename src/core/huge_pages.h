// An allocator for the solver's large tables. Hundreds of megabytes in 4 KiB
// pages cost one page fault each on first touch, which in a virtual machine
// adds up to seconds; large blocks are aligned to 2 MiB and offered to the
// kernel for transparent huge pages (Linux) so that a few hundred faults do.
//
// The memory comes zero-filled from the system without being written here,
// and the allocator leaves trivial elements uninitialised when a container
// grows: a table sized once is all zeros, and its pages are first touched by
// whichever threads use them rather than all by the thread that creates it.
// (A container that shrank and grows again would see stale values: the
// tables are sized once and never resized.)
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace kestavo {

// Zero-filled memory, aligned to 64 bytes (2 MiB for large blocks).
void* allocate_large(std::size_t bytes);
void free_large(void* p, std::size_t bytes) noexcept;

// Offers the whole 2 MiB pages inside a block that is not yet written (one
// that another allocator gave) to the kernel for huge pages; a hint only.
void advise_huge_pages(void* p, std::size_t bytes) noexcept;

template <class T>
struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() noexcept = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocate_large(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { free_large(p, n * sizeof(T)); }
    // Growing without a value keeps the system's zeros (see above).
    template <class U>
    void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace kestavo
