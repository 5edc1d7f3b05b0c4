// An allocator for the solver's large tables. Hundreds of megabytes in 4 KiB
// pages cost one page fault each on first touch, which in a virtual machine
// adds up to seconds; large blocks are aligned to 2 MiB and offered to the
// kernel for transparent huge pages (Linux) so that a few hundred faults do.
#pragma once

#include <cstddef>
#include <new>

namespace kestavo {

void* allocate_large(std::size_t bytes);
void free_large(void* p) noexcept;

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
    void deallocate(T* p, std::size_t) noexcept { free_large(p); }
    template <class U>
    bool operator==(const HugePageAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace kestavo
