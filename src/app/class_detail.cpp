/*
 * Builds the chips shown for a selected hand class from one solve's strategy matrices.
 * class_detail_line first checks whether any of the six per-player maps holds a finite value for
 * the class, then builds one chip list per player with player_chips. player_chips uses the class's
 * action mix when one is shown, otherwise the bet frequency, then adds the call and EV chips;
 * values that are not finite are left out.
 */
#include "app/class_detail.h"

#include <cmath>

#include <fmt/format.h>

#include "app/matrix_cells.h"
#include "app/result_colours.h"
#include "core/number.h"

namespace kestavo {

namespace rc = result_colours;

namespace {

// Below this a share is noise of the solve, not an action.
constexpr double kMinShownFrequency = 0.005;

// A fraction becomes a whole percent with its sign: 0.25 gives "25%".
std::string percent0(double fraction) { return format_fixed(fraction * 100.0, 0) + "%"; }

std::vector<DetailChip> player_chips(const NodeActionSummary* mix, const ClassMap* bet, const ClassMap* call,
                                     const ClassMap* ev, const HandClass& cls) {
    std::vector<DetailChip> chips;
    // When the mix gives chips, they take the place of the "Bet" chip, so a player never shows
    // both.
    if (auto mixed = class_action_mix_chips(mix, cls)) {
        chips = std::move(*mixed);
    } else if (const double v = class_value(bet, cls); std::isfinite(v)) {
        chips.push_back({"Bet", percent0(v), rc::good_green});
    }
    if (const double v = class_value(call, cls); std::isfinite(v)) {
        chips.push_back({"Call vs bet", percent0(v), rc::blue});
    }
    if (const double e = class_value(ev, cls); std::isfinite(e)) {
        // A zero EV still counts as good and is shown in green.
        chips.push_back({"EV", format_fixed(e, 2, true), e >= 0 ? rc::good_green : rc::bad_red});
    }
    return chips;
}

// An empty optional becomes a null map, which is what class_value is handed when a map is absent.
const ClassMap* ptr(const std::optional<ClassMap>& m) { return m ? &*m : nullptr; }

}  // namespace

std::optional<std::vector<DetailChip>> class_action_mix_chips(const NodeActionSummary* mix, const HandClass& cls) {
    if (!mix || mix->per_class.empty()) return std::nullopt;
    const auto it = mix->per_class.find(cls);
    if (it == mix->per_class.end()) return std::nullopt;
    const std::vector<double>& freqs = it->second;
    bool any_finite = false;
    for (double f : freqs) any_finite = any_finite || std::isfinite(f);
    if (!any_finite) return std::nullopt;
    std::vector<DetailChip> chips;
    // Stops at the shorter of the two lists, so an action with no frequency, or a frequency with
    // no action, gets no chip.
    for (std::size_t k = 0; k < mix->actions.size() && k < freqs.size(); ++k) {
        // The test is strict: 0.005 is dropped, while 0.006 is kept and shows as "1%".
        const double f = freqs[k];
        if (std::isfinite(f) && f > kMinShownFrequency) chips.push_back({mix->actions[k], percent0(f), action_colour(k)});
    }
    return chips;
}

ClassDetailLine class_detail_line(std::string_view caption, const StrategyMatrices& m, const HandClass& cls) {
    ClassDetailLine line;
    line.caption = fmt::format("{} :", caption);
    for (const auto* map : {&m.oop_bet, &m.oop_call_vs_bet, &m.oop_ev, &m.ip_bet_after_check, &m.ip_call_vs_bet,
                            &m.ip_ev}) {
        // One finite value in any of the six maps is enough to build the line.
        if (std::isfinite(class_value(ptr(*map), cls))) {
            line.has_any = true;
            break;
        }
    }
    // Without one, the caption is still set but both chip lists stay empty.
    if (!line.has_any) return line;
    line.oop = player_chips(m.oop_root_mix ? &*m.oop_root_mix : nullptr, ptr(m.oop_bet), ptr(m.oop_call_vs_bet),
                            ptr(m.oop_ev), cls);
    line.ip = player_chips(m.ip_after_check_mix ? &*m.ip_after_check_mix : nullptr, ptr(m.ip_bet_after_check),
                           ptr(m.ip_call_vs_bet), ptr(m.ip_ev), cls);
    return line;
}

std::string selected_class_title(const HandClass& cls) { return fmt::format("🔎 {}", format_hand_class(cls)); }

}  // namespace kestavo
