// The scenario library's built-in spots: classic situations to study, each a
// spot file text under one of four headings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace kestavo {

struct BuiltinScenario {
    std::string_view title;
    std::string_view description;
    std::string_view spot_text;  // spot-file lines
    std::uint8_t category = 0;   // 0 to 3
};

// The twelve scenarios, three per heading, in heading order.
std::span<const BuiltinScenario> builtin_scenarios();

inline constexpr std::size_t kScenarioCategoryCount = 4;
inline constexpr std::array<std::string_view, kScenarioCategoryCount> kScenarioCategoryHeadings = {
    "🎓 Études de spots", "⚡ Exploitation population", "🏆 Tournoi short stack", "🌊 Multi-rue"};

}  // namespace kestavo
