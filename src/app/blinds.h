// The big blind of a blind-level text such as "200/400 ante 50".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestavo {

// The number after the first '/' of the first word (words split at Unicode
// white space), read as an unsigned 32-bit decimal with an optional '+'.
// None when there is no word, no slash, or the number does not read.
std::optional<std::uint32_t> parse_big_blind(std::string_view blind_level);

}  // namespace kestavo
