/*
 * Holds the built-in short-stack shove table and looks a seat up in it. Each band lists, for UTG,
 * CO, BTN and SB, the range text to go all-in with, up to the band's stack limit in big blinds.
 * The lookup walks the bands from shortest to deepest and uses the first band that holds the
 * stack. A seat outside those four returns none at that first band.
 */
#include "app/pushfold_charts.h"

#include <array>

namespace kestavo {

namespace {

struct JamBand {
    std::uint32_t max_bb;  // the band holds stacks up to this many big blinds
    std::string_view utg, co, btn, sb;
};

// Bands must stay in ascending max_bb order, since the lookup stops at the first band whose limit
// is not below the stack.
constexpr std::array<JamBand, 5> kJamBands = {{
    {6, "22+, A2s+, K2s+, Q5s+, J7s+, T7s+, 96s+, 86s+, 75s+, 65s, A2o+, K7o+, Q9o+, JTo",
     "22+, A2s+, K2s+, Q2s+, J5s+, T6s+, 95s+, 85s+, 74s+, 64s+, 53s+, A2o+, K3o+, Q6o+, J8o+, T8o+, 98o, 87o",
     "22+, A2s+, K2s+, Q2s+, J2s+, T3s+, 94s+, 84s+, 74s+, 63s+, 53s+, 43s, A2o+, K2o+, Q4o+, J6o+, T7o+, 97o+, "
     "87o, 76o, 65o",
     "22+, A2s+, K2s+, Q2s+, J2s+, T2s+, 92s+, 83s+, 73s+, 63s+, 52s+, 42s+, 32s, A2o+, K2o+, Q2o+, J4o+, T6o+, "
     "96o+, 86o+, 76o, 65o"},
    {9, "22+, A2s+, KTs+, QTs+, JTs, T9s, A8o+, KTo+, QJo",
     "22+, A2s+, K6s+, Q8s+, J8s+, T8s+, 98s, 87s, A5o+, K9o+, QTo+, JTo",
     "22+, A2s+, K2s+, Q5s+, J7s+, T6s+, 96s+, 86s+, 75s+, 65s, A2o+, K8o+, Q9o+, J9o+, T9o, 98o, 87o",
     "22+, A2s+, K2s+, Q3s+, J6s+, T6s+, 95s+, 85s+, 74s+, 64s+, 54s, A2o+, K7o+, Q8o+, J8o+, T8o+, 97o+, 87o, "
     "76o"},
    {11, "33+, ATs+, KJs+, QJs, AJo+, KQo", "22+, A4s+, K9s+, Q9s+, J9s+, T9s, ATo+, KJo+, QJo",
     "22+, A2s+, K5s+, Q7s+, J8s+, T8s+, 97s+, 87s, 76s, 65s, A5o+, K9o+, QTo+, JTo, T9o",
     "22+, A2s+, K3s+, Q6s+, J7s+, T7s+, 97s+, 86s+, 76s, 65s, A2o+, K8o+, Q9o+, J9o+, T9o"},
    {13, "55+, ATs+, KQs, AJo+", "33+, A8s+, KTs+, QTs+, JTs, AJo+, KQo",
     "22+, A2s+, K7s+, Q9s+, J9s+, T9s, A8o+, KTo+, QJo",
     "22+, A2s+, K5s+, Q7s+, J8s+, T8s+, 98s, 87s, A4o+, K9o+, QTo+, JTo"},
    {17, "77+, AQs+, AKo", "44+, ATs+, KJs+, QJs, AJo+, KQo", "22+, A5s+, K9s+, Q9s+, J9s+, T9s, A9o+, KTo+, QJo",
     "22+, A3s+, K7s+, Q9s+, J9s+, T9s, A7o+, KTo+, QTo+, JTo"},
}};

}  // namespace

std::optional<std::string_view> pushfold_jam_range(std::uint32_t stack_bb, Position position) {
    for (const JamBand& band : kJamBands) {
        // Example: 10 BB skips the 6 and 9 bands and lands in the 11 band.
        if (stack_bb > band.max_bb) continue;
        switch (position) {
            case Position::Utg: return band.utg;
            case Position::Co: return band.co;
            case Position::Btn: return band.btn;
            case Position::Sb: return band.sb;
            // Returns at once instead of trying deeper bands, so an unlisted seat never gets a
            // chart.
            default: return std::nullopt;
        }
    }
    // Reached only when the stack is above the last band's 17.
    return std::nullopt;
}

}  // namespace kestavo
