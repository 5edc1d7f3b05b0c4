// CRC-64/XZ (the ECMA-182 polynomial, reflected, initial value and final xor
// all ones: the check used by xz files). Its value for the nine bytes
// "123456789" is 0x995dc9bbdf1939fa. Any change confined to 64 consecutive
// bits, a single changed byte included, always changes it.
#pragma once

#include <cstdint>
#include <string_view>

namespace kestavo {

// The checksum of `bytes`. To sum a sequence in pieces, pass the value of the
// pieces before as `previous`: crc64(b, crc64(a)) == crc64(a + b).
std::uint64_t crc64(std::string_view bytes, std::uint64_t previous = 0);

}  // namespace kestavo
