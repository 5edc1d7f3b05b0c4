// Whether a test runs in the sanitized build (AddressSanitizer and
// UndefinedBehaviorSanitizer), where the same code runs several times
// slower. A test that repeats the same code many times (iterations, table
// widths, thread counts, rows of one kind) takes a lighter count there, one
// that still runs every code path: the Release run keeps the full count.
#pragma once

namespace kestavo {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// `full` in the Release run, `light` in the sanitized one.
template <class T>
constexpr T full_or_sanitized(T full, T light) {
    return kSanitizedBuild ? light : full;
}

}  // namespace kestavo
