// The settings window's logic: seats, exploit profiles, pot types, range
// presets and the texts that carry a value.
#include <gtest/gtest.h>

#include "app/exploit_presets.h"
#include "app/pushfold_charts.h"
#include "app/range_presets.h"
#include "app/settings_panel.h"
#include "app/spot_inputs.h"

namespace kestavo {
namespace {

// Builds seats from (position, role, stack text) rows. The Seat aggregate takes its fields as
// stack text, role, position, so each tuple is reordered here.
std::vector<Seat> seats_of(std::initializer_list<std::tuple<Position, SeatRole, std::string>> rows) {
    std::vector<Seat> out;
    for (const auto& [p, r, s] : rows) out.push_back(Seat{s, r, p});
    return out;
}

// The effective stack is the smaller of the hero's stack and the largest active opponent's stack.
// With CO 8000, hero 2500 and BB 1200, the largest opponent is 8000 and min(2500, 8000) gives
// 2500. With hero 9000 and CO 4000 the result is 4000. A leading plus sign is accepted, so "+500"
// reads as 500. "12a" and "1 000" fail, and the warning names the seat. A missing hero and a hand
// with no active opponent each have their own warning.
TEST(Seats, EffectiveStackIsTheHeroAgainstTheLargestActiveOpponent) {
    using enum SeatRole;
    struct Case {
        std::vector<Seat> seats;
        std::string line;
    };
    const Case cases[] = {
        {build_seats(TableFormat::SixMax, "10000"),
         "🎯 effective_stack calculé : 10000 chips = min(hero, max adversaire actif)"},
        {seats_of({{Position::Co, ActiveOpponent, "8000"}, {Position::Btn, Hero, "2500"},
                   {Position::Bb, ActiveOpponent, "1200"}}),
         "🎯 effective_stack calculé : 2500 chips = min(hero, max adversaire actif)"},
        {seats_of({{Position::Co, ActiveOpponent, "4000"}, {Position::Btn, Hero, "9000"},
                   {Position::Bb, ActiveOpponent, "1200"}}),
         "🎯 effective_stack calculé : 4000 chips = min(hero, max adversaire actif)"},
        {seats_of({{Position::Btn, Hero, "+500"}, {Position::Bb, ActiveOpponent, "900"}}),
         "🎯 effective_stack calculé : 500 chips = min(hero, max adversaire actif)"},
        // A folded seat is not read.
        {seats_of({{Position::Co, Folded, "abc"}, {Position::Btn, Hero, "700"}, {Position::Bb, ActiveOpponent, "900"}}),
         "🎯 effective_stack calculé : 700 chips = min(hero, max adversaire actif)"},
        {seats_of({{Position::Sb, ActiveOpponent, "12a"}, {Position::Btn, Hero, "700"}}),
         "⚠ Stack SB invalide : invalid digit found in string"},
        {seats_of({{Position::Btn, Hero, "1 000"}, {Position::Bb, ActiveOpponent, "900"}}),
         "⚠ Stack hero invalide : invalid digit found in string"},
        {seats_of({{Position::Btn, Hero, "1000"}, {Position::Bb, Folded, "900"}}),
         "⚠ Aucun adversaire actif dans le coup"},
        {seats_of({{Position::Btn, Folded, "1000"}}), "⚠ Aucun siège marqué 'Moi (hero)'"},
    };
    // Text, validity and colour are checked together. A line counts as valid exactly when it
    // starts with the target sign. Invalid lines use the orange warning colour rather than
    // kStatusOkColour.
    for (const Case& c : cases) {
        const SeatsLiveLine line = seats_live_line(c.seats);
        EXPECT_EQ(line.text, c.line);
        EXPECT_EQ(line.valid, c.line.starts_with("🎯"));
        EXPECT_EQ(line.colour, line.valid ? kStatusOkColour : (Rgba{220, 140, 30, 255}));
    }
}

TEST(Seats, ANewHeroFoldsTheOldOne) {
    // The default six-max seats come with the stack text given here applied to the seats.
    std::vector<Seat> seats = build_seats(TableFormat::SixMax, "10000");  // BTN hero, BB active
    // Indexes 2 and 3 are taken as CO and BTN in six-max seat order. Only CO is asserted, so the
    // BTN index relies on build_seats' ordering.
    const std::size_t co = 2, btn = 3;
    ASSERT_EQ(seats[co].position, Position::Co);
    seats[co].role = SeatRole::Hero;
    // keep_single_hero gets the index of the seat that was just made hero. It folds the previous
    // hero, so two heroes never remain.
    keep_single_hero(seats, co);
    EXPECT_EQ(seats[co].role, SeatRole::Hero);
    EXPECT_EQ(seats[btn].role, SeatRole::Folded);
    // Seat 5 stays an active opponent, so seats that were not hero keep their role.
    EXPECT_EQ(seats[5].role, SeatRole::ActiveOpponent);
}

TEST(Seats, LabelsAndColours) {
    // Row labels are padded to six characters so the positions line up: "BTN" gets three spaces
    // and "UTG+2" gets one.
    EXPECT_EQ(seat_row_label(Position::Btn), "BTN   ");
    EXPECT_EQ(seat_row_label(Position::Utg2), "UTG+2 ");
    EXPECT_EQ(seat_role_colour(SeatRole::Hero), (Rgba{100, 200, 255, 255}));
    EXPECT_EQ(seat_role_colour(SeatRole::ActiveOpponent), (Rgba{255, 180, 80, 255}));
    EXPECT_EQ(seat_role_colour(SeatRole::Folded), (Rgba{120, 120, 120, 255}));
}

// Groups the four exploit toggles so each leak can be compared on its own.
struct Leaks {
    ExploitToggle ip_overfold, ip_overcall, oop_overfold, oop_donkbet;
};
Leaks leaks_of(const SpotSettings& s) {
    return {s.exp_ip_overfold, s.exp_ip_overcall, s.exp_oop_overfold, s.exp_oop_donkbet};
}

// apply_exploit_preset_change takes the previous preset as its second argument, and the new one is
// already stored in spot. Moving from Gto to Nit turns on IP overfold at 0.28 and OOP overfold at
// 0.2. Both other leaks stay off at their values.
TEST(ExploitPresets, AProfileWritesAllFourLeaks) {
    SpotSettings spot = default_spot_settings();
    EXPECT_EQ(exploit_section_title(spot), "⚡  Exploits (population)");
    spot.exploit_preset = ExploitPreset::Nit;
    apply_exploit_preset_change(spot, ExploitPreset::Gto);
    Leaks l = leaks_of(spot);
    EXPECT_EQ(l.ip_overfold, (ExploitToggle{true, 0.28}));
    EXPECT_EQ(l.ip_overcall, (ExploitToggle{false, 0.15}));
    EXPECT_EQ(l.oop_overfold, (ExploitToggle{true, 0.2}));
    EXPECT_EQ(l.oop_donkbet, (ExploitToggle{false, 0.1}));
    EXPECT_EQ(exploit_section_title(spot), "⚡  Exploits ACTIFS");

    // Sliders moved, then the same profile picked again: nothing changes.
    spot.exp_ip_overfold.value = 0.4;
    // Passing the current preset as the previous one counts as no change, so the 0.4 set by hand
    // survives.
    apply_exploit_preset_change(spot, ExploitPreset::Nit);
    EXPECT_EQ(spot.exp_ip_overfold.value, 0.4);

    spot.exploit_preset = ExploitPreset::Gto;
    apply_exploit_preset_change(spot, ExploitPreset::Nit);
    l = leaks_of(spot);
    // Going back from Nit to Gto turns every leak off, and IP and OOP overfold return to 0.2 and
    // 0.15.
    EXPECT_EQ(l.ip_overfold, (ExploitToggle{false, 0.2}));
    EXPECT_EQ(l.ip_overcall, (ExploitToggle{false, 0.15}));
    EXPECT_EQ(l.oop_overfold, (ExploitToggle{false, 0.15}));
    EXPECT_EQ(l.oop_donkbet, (ExploitToggle{false, 0.1}));
    // In these checks the title shows "(population)" with no leak enabled and "ACTIFS" once at
    // least one is on.
    EXPECT_EQ(exploit_section_title(spot), "⚡  Exploits (population)");
}

TEST(ExploitPresets, Table) {
    const auto rows = exploit_preset_rows();
    ASSERT_EQ(rows.size(), 5u);
    // Each row's preset value equals its index, so a preset can index the table directly.
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(rows[i].preset), i);
    EXPECT_EQ(rows[1].label, "🐟 Calling station (call trop)");
    EXPECT_EQ(rows[1].toggles[1], (ExploitToggle{true, 0.28}));
    EXPECT_EQ(rows[3].toggles[2], (ExploitToggle{true, 0.3}));
    EXPECT_EQ(rows[4].toggles[3], (ExploitToggle{true, 0.22}));
    // Exploit labels are padded to 18 characters: "IP call plus" is 12 characters plus six spaces.
    EXPECT_EQ(exploit_row_label("IP call plus"), "IP call plus      ");
    EXPECT_EQ(exploit_slider_rows()[3].label, "OOP donk-bet plus");
}

// apply_pot_type_change(spot, previous) rewrites pot and stack only when previous differs from
// spot.pot_type. A three-bet pot gives 1900/9100, a four-bet pot 5000/7500, and a single-raised
// pot 550/9750. Switching to CustomPot keeps whatever pot was already there.
TEST(PotTypes, AnotherTypeOverwritesPotAndStackOnlyWhenItChanges) {
    SpotSettings spot = default_spot_settings();
    spot.pot = "1234";
    spot.effective_stack = "4321";
    apply_pot_type_change(spot, spot.pot_type);  // the same type re-picked
    EXPECT_EQ(spot.pot, "1234");
    spot.pot_type = PotType::ThreeBetPot;
    apply_pot_type_change(spot, PotType::Srp);
    EXPECT_EQ(spot.pot, "1900");
    EXPECT_EQ(spot.effective_stack, "9100");
    spot.pot_type = PotType::CustomPot;
    apply_pot_type_change(spot, PotType::ThreeBetPot);
    EXPECT_EQ(spot.pot, "1900");
    spot.pot_type = PotType::FourBetPot;
    apply_pot_type_change(spot, PotType::CustomPot);
    EXPECT_EQ(spot.pot, "5000");
    EXPECT_EQ(spot.effective_stack, "7500");
    spot.pot_type = PotType::Srp;
    apply_pot_type_change(spot, PotType::FourBetPot);
    EXPECT_EQ(spot.pot, "550");
    EXPECT_EQ(spot.effective_stack, "9750");
    EXPECT_EQ(pot_type_choice(PotType::CustomPot).description, "Tu choisis librement pot et stack.");
}

TEST(RangePresets, LoadingBothSidesWritesBothOpenCharts) {
    SpotSettings spot = default_spot_settings();
    // Fills oop from CO's open-raise chart and ip from BTN's, the default six-max positions. Both
    // charts exist, so no warning follows.
    load_both_sides(spot);
    EXPECT_EQ(spot.oop, *preset_range(TableFormat::SixMax, Position::Co, PresetChartKind::OpenRaiseChart));
    EXPECT_EQ(spot.ip, *preset_range(TableFormat::SixMax, Position::Btn, PresetChartKind::OpenRaiseChart));
    EXPECT_FALSE(first_side_warning(spot));
}

TEST(RangePresets, ASeatWithoutAChartWarnsAndLoadsNothing) {
    SpotSettings spot = default_spot_settings();
    // On the BB-defense tab CO has no chart. The warning names the format, the position and the
    // chart kind, and load_first_side returns false without touching oop.
    spot.preflop_chart_tab = PresetChartKind::BbDefenseChart;
    EXPECT_EQ(first_side_warning(spot), "⚠ 6-max CO BB défense vs steal non défini");
    const std::string before = spot.oop;
    EXPECT_FALSE(load_first_side(spot, false));
    EXPECT_EQ(spot.oop, before);
    // A nine-seat seat kept after the table shrank.
    spot = default_spot_settings();
    // MP1 is not a six-max seat, so even the open-raise lookup fails.
    spot.oop_position = Position::Mp1;
    EXPECT_EQ(first_side_warning(spot), "⚠ 6-max MP1 Open-raise non défini");
}

TEST(RangePresets, TheAssistantLoadsIntoTheOpponentsRange) {
    SpotSettings spot = default_spot_settings();
    const std::string oop = spot.oop;
    // With true, load_first_side writes the chart of the first side's position (CO) into ip and
    // leaves oop as it was.
    EXPECT_TRUE(load_first_side(spot, true));
    EXPECT_EQ(spot.oop, oop);
    EXPECT_EQ(spot.ip, *preset_range(TableFormat::SixMax, Position::Co, PresetChartKind::OpenRaiseChart));
}

// short_stack_bb divides the stack by the big blind and reports only counts below 18. 6000/400
// gives 15, and 7199/400 truncates to 17. 7200/400 is exactly 18 and gives nothing, though
// stack_in_big_blinds still returns 18. The ante does not change the count. Blinds with no big
// blind, a zero big blind, or an unreadable stack give nothing, and "+800" reads as 800, which is
// 2 BB.
TEST(RangePresets, ShortStacks) {
    struct Case {
        std::string_view stack, blinds;
        std::optional<std::uint32_t> bb;
    };
    const Case cases[] = {
        {"6000", "200/400 ante 50", 15}, {"7200", "200/400 ante 50", std::nullopt},  // exactly 18
        {"7199", "200/400", 17},         {"6000", "400", std::nullopt},              // no big blind
        {"6000", "0/0", std::nullopt},   {"abc", "200/400", std::nullopt},
        {"+800", "200/400", 2},
    };
    for (const Case& c : cases) {
        SpotSettings spot = default_spot_settings();
        spot.effective_stack = std::string(c.stack);
        spot.tournament_blind_level = std::string(c.blinds);
        EXPECT_EQ(short_stack_bb(spot), c.bb) << c.stack << " @ " << c.blinds;
    }
    EXPECT_EQ(stack_in_big_blinds("7200", "200/400"), 18u);
    EXPECT_EQ(short_stack_line(15), "💥 Stack short (15 BB) — push/fold pertinent");
    EXPECT_EQ(push_range_button_label(Position::Co, 15), "💥 Push range CO (15BB)");
    EXPECT_EQ(no_push_range_text(Position::Bb), "(pas de push range tabulée pour BB)");

    // The flag works as in load_first_side. With false, CO's 15 BB jam range goes to oop. BB has
    // no jam range, so the call returns false. With BTN at 5 BB and true, BTN's chart goes to ip.
    SpotSettings spot = default_spot_settings();
    EXPECT_TRUE(load_push_range(spot, 15, false));
    EXPECT_EQ(spot.oop, *pushfold_jam_range(15, Position::Co));
    spot.oop_position = Position::Bb;
    EXPECT_FALSE(load_push_range(spot, 15, true));
    spot.oop_position = Position::Btn;
    EXPECT_TRUE(load_push_range(spot, 5, true));
    EXPECT_EQ(spot.ip, *pushfold_jam_range(5, Position::Btn));
}

TEST(SettingsPanel, Texts) {
    // The label depends on the mode and the busy flag. Assistant has its own pair of texts, while
    // Preflop and River share the solver wording.
    EXPECT_EQ(settings_solve_label(Mode::Assistant, false), "ANALYSER MA SITUATION");
    EXPECT_EQ(settings_solve_label(Mode::Assistant, true), "Analyse en cours…");
    EXPECT_EQ(settings_solve_label(Mode::Preflop, false), "RÉSOUDRE");
    EXPECT_EQ(settings_solve_label(Mode::River, true), "Résolution en cours…");
    EXPECT_EQ(presets_section_title(TableFormat::NineMax), "🃏  Ranges pré-définies (9-max)");
    EXPECT_EQ(history_section_title(12), "🕘 Historique (12)");
    // Entry 7 of the 15 format help lines describes the range syntax.
    EXPECT_EQ(input_format_help_lines()[7], "• Ranges : format texte habituel des solveurs, séparé par virgules.");
    EXPECT_EQ(input_format_help_lines().size(), 15u);
    EXPECT_EQ(mode_help_lines().size(), 4u);
}

}  // namespace
}  // namespace kestavo
