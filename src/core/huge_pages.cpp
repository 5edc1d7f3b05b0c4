#include "core/huge_pages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kestavo {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kWorthIt = std::size_t{1} << 20;
constexpr std::size_t kLine = 64;

#if defined(__linux__)
constexpr std::size_t kPage = 4096;

// Anonymous mappings are zero-filled by the kernel on first touch. The
// mapping starts on a 2 MiB boundary so that huge pages can back every whole
// 2 MiB of it. Past the first huge page, a rest of more than 1 MiB at the end
// gets a huge page of its own (under half of it unused); a smaller rest, or a
// block under 2 MiB, takes ordinary pages.
std::size_t mapped_size(std::size_t bytes) {
    const std::size_t tail = bytes % kHugePage;
    if (bytes > kHugePage && tail > kHugePage / 2) return bytes - tail + kHugePage;
    return (bytes + kPage - 1) / kPage * kPage;
}

void* map_large(std::size_t rounded) {
    const std::size_t span = rounded + kHugePage;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) munmap(raw, aligned - start);
    const std::uintptr_t end = start + span, used_end = aligned + rounded;
    if (end > used_end) munmap(reinterpret_cast<void*>(used_end), end - used_end);
    void* p = reinterpret_cast<void*>(aligned);
    madvise(p, rounded, MADV_HUGEPAGE);  // a hint: refusal changes nothing
    return p;
}
#endif
}  // namespace

void* allocate_large(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
#if defined(__linux__)
    if (bytes >= kWorthIt) {
        if (void* p = map_large(mapped_size(bytes))) return p;
        throw std::bad_alloc();
    }
#endif
    const std::size_t rounded = (bytes + kLine - 1) / kLine * kLine;
    void* p = std::aligned_alloc(kLine, rounded);
    if (!p) throw std::bad_alloc();
    std::memset(p, 0, rounded);
    return p;
}

void advise_huge_pages(void* p, std::size_t bytes) noexcept {
#if defined(__linux__)
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t first = (start + kHugePage - 1) / kHugePage * kHugePage;
    const std::uintptr_t last = (start + bytes) / kHugePage * kHugePage;
    if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)p, (void)bytes;
#endif
}

void free_large(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes == 0) bytes = 1;
#if defined(__linux__)
    if (bytes >= kWorthIt) {
        munmap(p, mapped_size(bytes));
        return;
    }
#endif
    std::free(p);
}

}  // namespace kestavo
