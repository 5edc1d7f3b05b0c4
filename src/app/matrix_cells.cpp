/*
 * Turns solved strategy maps into what the matrix view draws, without drawing anything. node_maps
 * picks one player's frequency, EV and mix maps for its node. matrix_cell and matrix_cell_tooltip
 * read a class from those maps into text and a colour on the heatmap ramp. matrix_bar_kind then
 * chooses between the action bar (action_bar_segments) and the share bar (share_bar). Sizes,
 * legends and captions come from plain inputs, and no state is kept between calls.
 */
#include "app/matrix_cells.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "app/result_colours.h"
#include "core/number.h"

namespace kestavo {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
namespace rc = result_colours;

float clampf(float x, float lo, float hi) { return std::min(std::max(x, lo), hi); }

// Keeps NaN, which std::clamp leaves to chance.
double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// Rounds to the nearest integer before clamping, so 101.6 becomes 102, and anything past 255 or
// below 0 saturates instead of wrapping in the byte cast.
std::uint8_t channel(float v) { return static_cast<std::uint8_t>(clampf(std::round(v), 0.0f, 255.0f)); }

std::string percent0(double fraction) { return format_fixed(fraction * 100.0, 0) + "%"; }

}  // namespace

Rgba heatmap_color(double value) {
    // NaN and infinities, including the NaN that marks an empty cell, take the empty-cell fill
    // instead of a ramp colour.
    if (!std::isfinite(value)) return rc::card_fill;
    const float x = static_cast<float>(clamp01(value));
    constexpr float third = 1.0f / 3.0f;
    constexpr float two_thirds = 2.0f / 3.0f;
    float r, g, b;
    // Three linear pieces, each a third wide, with u running from 0 to 1 inside the piece. For
    // example, 0.1 gives u = 0.3 and (42.4, 101.6, 131) before rounding, so (42, 102, 131).
    if (x < third) {
        const float u = clampf(3.0f * x, 0.0f, 1.0f);
        r = 46.0f - 12.0f * u;
        g = 68.0f + 112.0f * u;
        b = 110.0f + 70.0f * u;
    } else if (x < two_thirds) {
        const float u = clampf(3.0f * (x - third), 0.0f, 1.0f);
        r = 34.0f + 116.0f * u;
        g = 180.0f + 25.0f * u;
        b = 180.0f - 90.0f * u;
    } else {
        const float u = clampf(3.0f * (x - two_thirds), 0.0f, 1.0f);
        r = 150.0f + 90.0f * u;
        g = 205.0f - 15.0f * u;
        b = 90.0f - 20.0f * u;
    }
    return Rgba{channel(r), channel(g), channel(b), 255};
}

Rgba action_colour(std::size_t action) {
    static constexpr std::array<Rgba, 4> cycle = {rc::good_green, rc::amber, rc::purple, rc::blue};
    // Action 0 is dim and the rest cycle from action 1, so action 4 is blue and action 5 wraps
    // back to green.
    return action == 0 ? rc::text_dim : cycle[(action - 1) % cycle.size()];
}

Rgba cell_text_colour(Rgba fill) {
    // Weighted sum of the channels: the ramp's top (240,190,70) weighs about 191 and gets
    // near-black text, while its bottom (46,68,110) weighs about 66 and gets near-white text.
    const double luminance = 0.299 * fill.r + 0.587 * fill.g + 0.114 * fill.b;
    return luminance > 150.0 ? Rgba{12, 15, 22, 255} : Rgba{240, 244, 250, 255};
}

MatrixSizes matrix_sizes(float s) {
    MatrixSizes z;
    z.s = s;
    // For s = 40 every size falls inside its clamp: gap 1, fonts 10.4, 12.8 and 14.4, height 34,
    // and bar width (40 + 1) × 13 + 20 = 553.
    z.gap = s <= 40.0f ? 1.0f : 2.0f;
    z.class_pt = clampf(0.26f * s, 7.0f, 12.0f);
    z.value_pt = clampf(0.32f * s, 9.0f, 14.0f);
    z.rank_pt = clampf(0.36f * s, 10.0f, 16.0f);
    z.h = clampf(0.85f * s, 22.0f, 48.0f);
    z.bar_width = (s + z.gap) * 13.0f + 20.0f;
    return z;
}

// For example, 1200 points gives (596 − 52) / 13, about 41.8; narrow widths stop at 17 and wide
// ones at 54.
float matrix_cell_size(float available_width) {
    // Half the width per matrix, less its row letters (20), the space
    // between the columns and the frames around them.
    return clampf(((available_width - 8.0f) * 0.5f - 20.0f - 26.0f - 6.0f) / 13.0f, 17.0f, 54.0f);
}

bool is_facing_bet(OopNode node) { return static_cast<std::uint8_t>(node) == 1; }
bool is_facing_bet(IpNode node) { return static_cast<std::uint8_t>(node) == 1; }

// Only the first decision carries a mix. Facing a bet, mix stays null, and matrix_bar_kind falls
// back to the share bar. The returned pointers point into m, so m must outlive the NodeMaps.
NodeMaps node_maps(const StrategyMatrices& m, bool is_ip, bool facing_bet) {
    auto ptr = [](const auto& opt) { return opt ? &*opt : nullptr; };
    NodeMaps maps;
    maps.facing_bet = facing_bet;
    if (is_ip) {
        maps.frequency = facing_bet ? ptr(m.ip_call_vs_bet) : ptr(m.ip_bet_after_check);
        maps.ev = ptr(m.ip_ev);
        maps.mix = facing_bet ? nullptr : ptr(m.ip_after_check_mix);
    } else {
        maps.frequency = facing_bet ? ptr(m.oop_call_vs_bet) : ptr(m.oop_bet);
        maps.ev = ptr(m.oop_ev);
        maps.mix = facing_bet ? nullptr : ptr(m.oop_root_mix);
    }
    return maps;
}

double class_value(const ClassMap* map, const HandClass& cls) {
    if (!map) return kNaN;
    const auto it = map->find(cls);
    return it == map->end() ? kNaN : it->second;
}

MatrixCell matrix_cell(const NodeMaps& maps, const HandClass& cls, std::uint32_t pot) {
    MatrixCell cell{cls, format_hand_class(cls), "—", kNaN, rc::card_fill, {}};
    // A frequency map wins even when it lacks the class. The EV map is then never consulted, and
    // the cell stays empty.
    if (maps.frequency) {
        const double v = class_value(maps.frequency, cls);
        if (std::isfinite(v)) {
            cell.text = percent0(v);
            cell.colour_value = v;
        }
    } else if (maps.ev) {
        const double g = class_value(maps.ev, cls);
        if (std::isfinite(g)) {
            // The colour is the EV as a fraction of the pot, clamped to 0–1. An EV of 30 in a pot
            // of 100 gives 0.3, any losing EV gives 0, and a positive EV in a pot of 0 is infinite
            // and clamps to 1.
            cell.text = format_fixed(g, 1, true);
            // A pot of 0 makes an EV of 0 NaN: an empty cell, as in the image.
            cell.colour_value = clamp01(g / static_cast<double>(pot));
        }
    }
    cell.fill = heatmap_color(cell.colour_value);
    cell.text_colour = cell_text_colour(cell.fill);
    return cell;
}

std::string matrix_cell_tooltip(const NodeMaps& maps, const HandClass& cls, std::uint32_t pot) {
    const MatrixCell cell = matrix_cell(maps, cls, pot);
    if (!std::isfinite(cell.colour_value)) return fmt::format("{}\nHors range", cell.name);
    // The frequency is shown with one decimal, so 0.625 reads "62.5%". The EV line reads the raw
    // EV again with two decimals, not divided by the pot.
    if (maps.frequency) return fmt::format("{}\nP(bet) = {}%", cell.name, format_fixed(cell.colour_value * 100.0, 1));
    return fmt::format("{}\nEV = {} chips/matchup", cell.name, format_fixed(class_value(maps.ev, cls), 2, true));
}

MatrixBarKind matrix_bar_kind(const NodeMaps& maps) {
    // The mix is tested first, so at the first decision the action bar wins even though a
    // frequency map is also present.
    if (maps.mix) return MatrixBarKind::Actions;
    if (maps.frequency) return MatrixBarKind::Share;
    return MatrixBarKind::None;
}

std::vector<ActionSegment> action_bar_segments(const std::vector<double>& totals, float bar_width) {
    std::vector<ActionSegment> out;
    float x = 0.0f;
    // x advances only by drawn widths, so a skipped action leaves no hole. Totals {0.6, 0.4} on a
    // 553-point bar give segments 0–331.8 and 331.8–553, both labelled.
    for (std::size_t k = 0; k < totals.size(); ++k) {
        // Negative totals count as 0. A NaN total makes w NaN, which the test below also skips.
        const float w = static_cast<float>(std::max(totals[k], 0.0)) * bar_width;
        // Too thin to see; the next action keeps its own colour.
        if (!(w >= 0.5f)) continue;
        ActionSegment seg;
        seg.action = k;
        seg.x0 = x;
        seg.x1 = std::min(x + w, bar_width);
        seg.colour = action_colour(k);
        if (w > 30.0f) seg.label = percent0(totals[k]);
        seg.label_colour = k == 0 ? rc::text_bright : rc::ink;
        out.push_back(std::move(seg));
        x += w;
    }
    return out;
}

std::optional<ShareBar> share_bar(const ClassMap& frequency, const ClassWeights& weights, bool facing_bet) {
    // Built once and indexed in step with weights, so weights[i] must belong to the i-th grid
    // class.
    static const auto classes = grid_classes();
    double sum = 0.0, total = 0.0;
    // A weighted mean over classes that have a positive weight and a finite value. Weights 2 and 1
    // with values 0.5 and 0.8 give 1.8 / 3 = 0.6, labelled "Bet 60%" and "Check 40%". Zero,
    // negative or NaN weights and absent classes drop out of both sums.
    for (std::size_t i = 0; i < kClassCount; ++i) {
        const double w = weights[i];
        if (!(w > 0.0)) continue;
        const double v = class_value(&frequency, classes[i]);
        if (!std::isfinite(v)) continue;
        sum += w * v;
        total += w;
    }
    if (!(total > 0.0)) return std::nullopt;
    ShareBar bar;
    bar.share = std::clamp(sum / total, 0.0, 1.0);
    bar.background = facing_bet ? rc::bad_red : rc::text_dim;
    bar.fill = facing_bet ? rc::blue : rc::good_green;
    if (bar.share > 0.1) bar.first_label = fmt::format("{} {}", facing_bet ? "Call" : "Bet", percent0(bar.share));
    if (bar.share < 0.9) {
        bar.second_label = fmt::format("{} {}", facing_bet ? "Fold" : "Check", percent0(1.0 - bar.share));
    }
    return bar;
}

std::string action_legend_label(const NodeActionSummary& mix, std::size_t action) {
    const double total = action < mix.totals.size() ? mix.totals[action] : 0.0;
    const std::string_view label = action < mix.actions.size() ? std::string_view(mix.actions[action]) : "";
    return fmt::format("{} {}", label, percent0(total));
}

std::string_view matrix_legend_prefix(const StrategyMatrices& m) {
    return m.oop_bet ? "Fréquence BET :" : "EV / pot :";
}

std::vector<LegendEntry> matrix_legend_entries() {
    return {
        {heatmap_color(0.95), "≥90%"}, {heatmap_color(0.7), "≥70%"},  {heatmap_color(0.5), "≈50%"},
        {heatmap_color(0.3), "≤30%"},  {heatmap_color(0.05), "≤10%"}, {rc::card_fill, "Hors range"},
    };
}

std::string_view oop_column_caption(OopNode node) {
    return is_facing_bet(node) ? "◀  OOP face à IP bet" : "◀  OOP (votre joueur) — au root";
}

std::string_view ip_column_caption(IpNode node) {
    return is_facing_bet(node) ? "IP face à OOP bet  ▶" : "IP après OOP check  ▶";
}

std::string_view oop_node_label(OopNode node) {
    return is_facing_bet(node) ? "OOP face à IP bet" : "OOP au root (check/bet)";
}

std::string_view ip_node_label(IpNode node) {
    return is_facing_bet(node) ? "IP face à OOP bet" : "IP après OOP check";
}

std::string node_caption(IpNode ip, OopNode oop) {
    return fmt::format("(P({}) / OOP : P({}))", is_facing_bet(ip) ? "CALL" : "BET",
                       is_facing_bet(oop) ? "CALL" : "BET");
}

}  // namespace kestavo
