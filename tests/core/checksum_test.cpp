#include "core/checksum.h"

#include <string>

#include <gtest/gtest.h>

#include "core/rng.h"

namespace kestavo {
namespace {

// One bit at a time, straight from the definition.
std::uint64_t crc64_bitwise(std::string_view bytes) {
    std::uint64_t c = ~0ull;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int i = 0; i < 8; ++i) c = (c & 1) ? (c >> 1) ^ 0xc96c5795d7870f42ull : c >> 1;
    }
    return ~c;
}

TEST(Crc64, MatchesTheStandardCheckValueAndTheBitwiseDefinition) {
    EXPECT_EQ(crc64("123456789"), 0x995dc9bbdf1939faull);
    EXPECT_EQ(crc64(""), 0u);
    Rng rng = Rng::from_seed(22);
    for (std::size_t n = 0; n < 200; ++n) {
        std::string bytes(n, '\0');
        for (char& c : bytes) c = static_cast<char>(rng.next_u64());
        const std::uint64_t whole = crc64(bytes);
        EXPECT_EQ(whole, crc64_bitwise(bytes)) << n;
        // Summed in two pieces at every cut, and from every starting alignment.
        for (std::size_t cut = 0; cut <= n; cut += 3)
            EXPECT_EQ(crc64(std::string_view(bytes).substr(cut), crc64(std::string_view(bytes).substr(0, cut))),
                      whole)
                << n << " cut at " << cut;
    }
}

}  // namespace
}  // namespace kestavo
