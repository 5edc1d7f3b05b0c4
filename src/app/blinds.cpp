/*
 * Reads the big blind from a blind-level text: the number after the slash in its first word.
 */
#include "app/blinds.h"

#include "core/number.h"
#include "core/text.h"

namespace kestavo {

std::optional<std::uint32_t> parse_big_blind(std::string_view blind_level) {
    const std::string_view rest = trim_start(blind_level);
    if (rest.empty()) return std::nullopt;
    // The first word ends at the first white space character.
    std::size_t end = 0;
    // Steps through decoded UTF-8 characters, so multi-byte white space also ends the word.
    // "200/400 ante 50" gives the word "200/400", then 400.
    while (end < rest.size()) {
        const DecodedChar d = utf8_decode_at(rest, end);
        if (is_white_space(d.ch)) break;
        end += d.size;
    }
    const std::string_view word = rest.substr(0, end);
    const std::size_t slash = word.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto bb = parse_u32(word.substr(slash + 1));
    if (!bb) return std::nullopt;
    return *bb;
}

}  // namespace kestavo
