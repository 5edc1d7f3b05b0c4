#include "core/checksum.h"

#include <array>

namespace kestavo {

namespace {

constexpr std::uint64_t kReflectedPolynomial = 0xc96c5795d7870f42ull;

// Eight tables, so that the main loop takes eight bytes per step (the usual
// "slicing by eight"): table[k][b] is the effect of byte b followed by k zero
// bytes.
using Tables = std::array<std::array<std::uint64_t, 256>, 8>;

constexpr Tables make_tables() {
    Tables t{};
    for (std::uint64_t b = 0; b < 256; ++b) {
        std::uint64_t c = b;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kReflectedPolynomial : c >> 1;
        t[0][b] = c;
    }
    for (std::size_t k = 1; k < 8; ++k)
        for (std::size_t b = 0; b < 256; ++b) t[k][b] = (t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xff];
    return t;
}

constexpr Tables kTables = make_tables();

}  // namespace

std::uint64_t crc64(std::string_view bytes, std::uint64_t previous) {
    std::uint64_t c = ~previous;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t n = bytes.size();
    while (n >= 8) {
        // Little-endian assembly whatever the machine's byte order.
        std::uint64_t word = 0;
        for (int i = 0; i < 8; ++i) word |= static_cast<std::uint64_t>(p[i]) << (8 * i);
        c ^= word;
        c = kTables[7][c & 0xff] ^ kTables[6][(c >> 8) & 0xff] ^ kTables[5][(c >> 16) & 0xff] ^
            kTables[4][(c >> 24) & 0xff] ^ kTables[3][(c >> 32) & 0xff] ^ kTables[2][(c >> 40) & 0xff] ^
            kTables[1][(c >> 48) & 0xff] ^ kTables[0][c >> 56];
        p += 8;
        n -= 8;
    }
    while (n-- > 0) c = (c >> 8) ^ kTables[0][(c ^ *p++) & 0xff];
    return ~c;
}

}  // namespace kestavo
