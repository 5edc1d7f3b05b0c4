/*
 * Drives the tournament and preflop-sequence logic through one frame's steps: sync the sequence to
 * the seats, read stack and big blind from the spot's texts, fill automatic amounts, evaluate into
 * a PreflopOutcome, and drop a preferred villain who no longer applies. Tests check the resulting
 * chip amounts, the reasons an outcome may not be applied, and what apply_tournament_outcome
 * writes into the spot and status line. A second group feeds PreflopSequenceReport values to
 * apply_preflop_sequence_report. It covers deletion and addition in one frame, and Valider, which
 * applies pot, stack and positions but keeps the typed ranges.
 */
#include "app/tournament_config.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/preflop_sequence.h"

namespace kestavo {
namespace {

using P = Position;
using A = PreflopAction;

// The tournament window's work of one frame before drawing the form.
PreflopOutcome frame_outcome(SpotSettings& spot) {
    // Runs first so that the filling and the evaluation see the rows rebuilt for the current seats
    // and table format.
    sync_sequence_to_table(spot);
    const TournamentNumbers n = tournament_numbers(spot);
    // Runs before evaluation, which is given the rows with these amounts filled in.
    fill_automatic_amounts(spot.preflop_sequence, n.starting_stack, n.big_blind);
    PreflopOutcome o =
        evaluate_preflop_sequence(spot.preflop_sequence, n.starting_stack, n.big_blind, spot.table_format,
                                  spot.preferred_villain);
    // After evaluation, a preferred villain who has folded is cleared from the spot.
    forget_stale_villain(spot, o);
    return o;
}

// Returns the first row at a seat and throws if there is none.
PreflopSequenceRow& row_of(SpotSettings& spot, P p) {
    for (auto& r : spot.preflop_sequence) {
        if (r.position == p) return r;
    }
    throw std::runtime_error("no row");
}

// The amount texts in row order.
std::vector<std::string> amounts(const SpotSettings& spot) {
    std::vector<std::string> out;
    for (const auto& r : spot.preflop_sequence) out.push_back(r.amount);
    return out;
}

// Defaults are 200/400 and 10000 stacks. The first frame builds six automatic rows: all fold
// except the hero button, who opens 2.5, and the big blind, who calls.
TEST(TournamentConfig, FirstOpeningGivesButtonOpenAndBigBlindCall) {
    AppState app;
    const PreflopOutcome o = frame_outcome(app.spot);
    const auto& rows = app.spot.preflop_sequence;
    ASSERT_EQ(rows.size(), 6u);
    const std::vector<A> actions = {A::Fold, A::Fold, A::Fold, A::OpenRaise, A::Fold, A::Call};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].action, actions[i]) << i;
        EXPECT_EQ(rows[i].hero, i == 3) << i;
        EXPECT_TRUE(rows[i].automatic) << i;
    }
    EXPECT_EQ(amounts(app.spot), (std::vector<std::string>{"0", "0", "0", "2.5", "0", "2.5"}));
    EXPECT_EQ(chips_and_big_blinds(o.pot, 400), "2200 (5.5 BB)");
    // The 9000 effective stack is the 10000 start less the 2.5 × 400 = 1000 each player put in.
    EXPECT_EQ(chips_and_big_blinds(o.effective_stack, 400), "9000 (22.5 BB)");
    EXPECT_EQ(tournament_apply_block(o), ApplyBlock::None);

    // Applying writes pot and stack as chip texts and marks the pot custom. It seats BB out of
    // position and BTN in position, and loads each side's preset chart: BB defence for the caller,
    // open-raise for the opener.
    apply_tournament_outcome(app, o);
    EXPECT_EQ(app.spot.pot, "2200");
    EXPECT_EQ(app.spot.effective_stack, "9000");
    EXPECT_EQ(app.spot.pot_type, PotType::CustomPot);
    EXPECT_EQ(app.spot.oop_position, P::Bb);
    EXPECT_EQ(app.spot.ip_position, P::Btn);
    EXPECT_EQ(app.spot.oop, std::string(*preset_range(TableFormat::SixMax, P::Bb, PresetChartKind::BbDefenseChart)));
    EXPECT_EQ(app.spot.ip, std::string(*preset_range(TableFormat::SixMax, P::Btn, PresetChartKind::OpenRaiseChart)));
    EXPECT_EQ(app.status_line.text, "📜 Pot 2200 chips / stack eff. 9000 chips appliqués · Hero = IP");
    EXPECT_EQ(app.status_line.colour, (Rgba{46, 178, 94, 255}));
}

// Automatic amounts build on the one before. The chain is open 2.5, 3bet 9, 4bet 21, and the
// all-in 25, which is the whole 10000 stack at a 400 big blind.
TEST(TournamentConfig, AutomaticAmountsChainAndFollowAManualOpen) {
    AppState app;
    frame_outcome(app.spot);
    row_of(app.spot, P::Co).action = A::OpenRaise;
    row_of(app.spot, P::Btn).action = A::ThreeBet;
    row_of(app.spot, P::Sb).action = A::FourBet;
    row_of(app.spot, P::Bb).action = A::FiveBetAllIn;
    frame_outcome(app.spot);
    EXPECT_EQ(amounts(app.spot), (std::vector<std::string>{"0", "0", "2.5", "9", "21", "25"}));

    // A manual amount is kept, and the next automatic one scales from it: 3 × 3.6 = 10.8, shown as
    // 11.
    row_of(app.spot, P::Co).amount = "3";
    row_of(app.spot, P::Co).automatic = false;
    frame_outcome(app.spot);
    EXPECT_EQ(row_of(app.spot, P::Co).amount, "3");
    EXPECT_EQ(row_of(app.spot, P::Btn).amount, "11");

    // A typed "inf" is no amount: the 3bet sizes from the big blind.
    row_of(app.spot, P::Co).amount = "inf";
    frame_outcome(app.spot);
    EXPECT_EQ(row_of(app.spot, P::Btn).amount, "3.6");
}

// Values are shown to one decimal with a trailing ".0" dropped, and from 10 on as whole numbers.
// For example 9.94 → 9.9, 9.96 → 10, 10.5 → 11 and 2.96 → 3.
TEST(TournamentConfig, AmountFormat) {
    const struct {
        double x;
        const char* text;
    } cases[] = {{2.5, "2.5"}, {9.0, "9"}, {10.8, "11"}, {20.7, "21"}, {10.5, "11"}, {3.6, "3.6"},
                 {2.96, "3"}, {1.0, "1"}, {9.96, "10"}, {9.94, "9.9"}};
    for (const auto& c : cases) EXPECT_EQ(format_auto_amount(c.x), c.text) << c.x;
}

TEST(TournamentConfig, AllInWithoutBigBlindAndFallbacks) {
    SpotSettings spot = default_spot_settings();
    spot.tournament_blind_level = "0/0";
    frame_outcome(spot);
    row_of(spot, P::Btn).action = A::FiveBetAllIn;
    const PreflopOutcome o = frame_outcome(spot);
    EXPECT_EQ(row_of(spot, P::Btn).amount, "100");
    EXPECT_EQ(o.pot, 0u);
    EXPECT_EQ(o.effective_stack, 10000u);
    // A big blind of 0 shows "— BB" instead of a ratio.
    EXPECT_EQ(chips_and_big_blinds(o.pot, 0), "0 (— BB)");

    // A level without "/" and a stack that is not a number both fall back, to a big blind of 100
    // and a stack of 10000.
    spot.tournament_blind_level = "400";
    spot.tournament_starting_stack = "dix mille";
    const TournamentNumbers n = tournament_numbers(spot);
    EXPECT_EQ(n.big_blind, 100u);
    EXPECT_EQ(n.starting_stack, 10000u);
}

// A table change rebuilds seats and rows. A row set by hand keeps its action, new seats fold at 0,
// and a position still seated stays.
TEST(TournamentConfig, TableSizeChangeRebuildsSeatsAndSequence) {
    AppState app;
    SpotSettings& spot = app.spot;
    frame_outcome(spot);
    row_of(spot, P::Co).action = A::Call;
    change_table_format(spot, TableFormat::NineMax);
    spot.oop_position = P::Mp1;
    frame_outcome(spot);
    ASSERT_EQ(spot.preflop_sequence.size(), 10u);
    EXPECT_EQ(spot.seats.size(), 10u);
    EXPECT_EQ(row_of(spot, P::Co).action, A::Call);
    EXPECT_TRUE(row_of(spot, P::Btn).hero);
    for (P p : {P::Utg1, P::Utg2, P::Mp1, P::Mp2, P::Hj}) {
        EXPECT_EQ(row_of(spot, p).action, A::Fold);
        EXPECT_EQ(row_of(spot, p).amount, "0");
    }
    EXPECT_EQ(spot.ip_position, P::Btn);  // seated in both formats: stays

    change_table_format(spot, TableFormat::SixMax);
    // Mp1 has no seat at six-max, so the OOP position moves, here to BTN.
    EXPECT_EQ(spot.oop_position, P::Btn);
    EXPECT_EQ(spot.seats.size(), 6u);
    frame_outcome(spot);
    EXPECT_EQ(spot.preflop_sequence.size(), 6u);

    // Free rows of one seat collapse to its last one.
    spot.preflop_sequence.push_back(PreflopSequenceRow{"7", false, false, A::ThreeBet, P::Co});
    frame_outcome(spot);
    EXPECT_EQ(row_of(spot, P::Co).action, A::ThreeBet);
    EXPECT_EQ(row_of(spot, P::Co).amount, "7");
}

// make_only_hero puts the star on row 2 (CO) and clears it elsewhere. With CO calling, the button
// opening and BB calling, three see the flop.
TEST(TournamentConfig, StarAndVillainChoice) {
    AppState app;
    SpotSettings& spot = app.spot;
    frame_outcome(spot);
    row_of(spot, P::Co).action = A::Call;
    make_only_hero(spot.preflop_sequence, 2);
    PreflopOutcome o = frame_outcome(spot);
    EXPECT_EQ(o.hero, P::Co);
    EXPECT_EQ(std::count_if(spot.preflop_sequence.begin(), spot.preflop_sequence.end(),
                            [](const auto& r) { return r.hero; }),
              1);
    EXPECT_EQ(o.players_at_flop, 3u);
    spot.preferred_villain = P::Bb;
    o = frame_outcome(spot);
    EXPECT_EQ(o.villain, P::Bb);
    apply_tournament_outcome(app, o);
    // With more than two active players, the status also gives the active count and the dead
    // money.
    EXPECT_EQ(app.status_line.text,
              "📜 Pot 2600 chips / stack eff. 9000 chips appliqués · Hero = IP · multi-way 3 actifs, argent mort 1200");
    // The preferred opponent folds: forgotten, the first one left is taken.
    row_of(spot, P::Bb).action = A::Fold;
    o = frame_outcome(spot);
    EXPECT_EQ(spot.preferred_villain, std::nullopt);
    EXPECT_EQ(o.villain, P::Btn);
}

TEST(TournamentConfig, ApplyKeepsTheRangeOfAFoldedSeatAndBlocksAFoldedHero) {
    AppState app;
    SpotSettings& spot = app.spot;
    frame_outcome(spot);
    spot.oop = "AA";
    spot.ip = "KK";
    // A villain chosen by hand who folds cannot come out of the evaluation,
    // so check the rule through a folded hero instead.
    row_of(spot, P::Btn).action = A::Fold;
    row_of(spot, P::Co).action = A::OpenRaise;
    PreflopOutcome o = frame_outcome(spot);
    EXPECT_EQ(o.players_at_flop, 2u);
    EXPECT_EQ(tournament_apply_block(o), ApplyBlock::HeroFolded);
    EXPECT_EQ(apply_block_text(ApplyBlock::HeroFolded),
              "⚠ Ta position (★) est couchée : donne-lui une action pour pouvoir appliquer.");
    // The sequence window refuses the same folded-hero outcome.
    EXPECT_FALSE(sequence_window_can_apply(o));

    // Both seats acting: the hero's folded-in-the-list seat is outside the
    // pair, ranges come from the actions.
    PreflopOutcome pair;
    pair.hero = P::Co;
    pair.villain = P::Btn;
    pair.opponents = {P::Btn};
    pair.players_at_flop = 2;
    apply_tournament_outcome(app, pair);  // BTN folds in the list: IP range kept
    EXPECT_EQ(spot.oop_position, P::Co);
    EXPECT_EQ(spot.ip_position, P::Btn);
    EXPECT_EQ(spot.ip, "KK");
    // The OOP range comes from CO's action in the list, an open raise.
    EXPECT_EQ(spot.oop, std::string(*preset_range(TableFormat::SixMax, P::Co, PresetChartKind::OpenRaiseChart)));
}

// Block reasons are checked in this order: no hero, hero folded, fewer than two players in, no
// villain chosen.
TEST(TournamentConfig, ApplyBlocksInOrder) {
    const auto outcome = [](std::vector<PreflopSequenceRow> rows) {
        return evaluate_preflop_sequence(rows, 10000, 400, TableFormat::SixMax, std::nullopt);
    };
    // A folded row set by hand, optionally starred.
    const auto fold = [](P p, bool hero = false) { return PreflopSequenceRow{"", hero, false, A::Fold, p}; };
    EXPECT_EQ(tournament_apply_block(outcome({})), ApplyBlock::NoHero);
    EXPECT_EQ(tournament_apply_block(outcome({fold(P::Btn, true)})), ApplyBlock::HeroFolded);
    EXPECT_EQ(tournament_apply_block(outcome({fold(P::Utg), fold(P::Mp), fold(P::Co), fold(P::Sb), fold(P::Bb),
                                              PreflopSequenceRow{"", true, false, A::Call, P::Btn}})),
              ApplyBlock::TooFewPlayers);
    PreflopOutcome no_villain;
    no_villain.hero = P::Btn;
    no_villain.opponents = {P::Bb};
    no_villain.players_at_flop = 2;
    EXPECT_EQ(tournament_apply_block(no_villain), ApplyBlock::NoVillain);
    EXPECT_EQ(apply_block_text(ApplyBlock::NoHero), "⚠ Clique l'étoile ☆ sur TA position pour pouvoir appliquer.");
    EXPECT_EQ(apply_block_text(ApplyBlock::TooFewPlayers),
              "⚠ Mets une action (autre que Fold) sur au moins 2 positions.");
    EXPECT_EQ(apply_block_text(ApplyBlock::NoVillain), "⚠ Sélectionne l'adversaire à analyser.");
}

TEST(TournamentConfig, SummaryLines) {
    SpotSettings spot = default_spot_settings();
    EXPECT_EQ(config_summary_line(spot), "MTT · 6-max · niveau 200/400 ante 50 · stack 10000");
    EXPECT_EQ(seats_summary(spot.seats).text, "Hero : BTN (10000), 2 actifs");
    EXPECT_FALSE(seats_summary(spot.seats).warning);
    spot.seats[3].role = SeatRole::ActiveOpponent;
    const SeatsSummary s = seats_summary(spot.seats);
    EXPECT_EQ(s.text, "⚠ aucun siège marqué 'Hero' (2 actifs)");
    EXPECT_TRUE(s.warning);
}

}  // namespace
}  // namespace kestavo

namespace kestavo {
namespace {

using P = Position;
using A = PreflopAction;

// A row set by hand (automatic false) with an empty amount, so the frame may fill it.
PreflopSequenceRow free_row(P p, A a, bool hero = false) { return PreflopSequenceRow{"", hero, false, a, p}; }

// The delete at index 1 runs first, and then the added row is appended as an automatic UTG open of
// 2.5. Later, an index past the end is ignored, and passing false as the last argument closes the
// window.
TEST(SequenceWindow, DeleteThenAddInOneFrameAndStaleDeleteIgnored) {
    AppState app;
    app.sequence_open = true;
    app.spot.preflop_sequence = {free_row(P::Co, A::OpenRaise), free_row(P::Btn, A::Call)};
    PreflopSequenceReport report;
    report.delete_index = 1;
    report.add_row = true;
    apply_preflop_sequence_report(app, report, true);
    ASSERT_EQ(app.spot.preflop_sequence.size(), 2u);
    EXPECT_EQ(app.spot.preflop_sequence[0].position, P::Co);
    EXPECT_EQ(app.spot.preflop_sequence[1], (PreflopSequenceRow{"2.5", false, true, A::OpenRaise, P::Utg}));
    EXPECT_TRUE(app.sequence_open);

    report = {};
    report.delete_index = 2;
    apply_preflop_sequence_report(app, report, true);
    EXPECT_EQ(app.spot.preflop_sequence.size(), 2u);

    apply_preflop_sequence_report(app, {}, false);
    EXPECT_FALSE(app.sequence_open);
}

// Valider applies pot, stack, pot type and positions. Unlike apply_tournament_outcome it keeps the
// typed ranges, writes its own status text, and closes the window.
TEST(SequenceWindow, ValiderAppliesPotStackAndSeatsButNoRange) {
    AppState app;
    app.sequence_open = true;
    app.spot.oop = "AA";
    app.spot.ip = "KK";
    app.spot.preflop_sequence = {PreflopSequenceRow{"2.5", true, false, A::OpenRaise, P::Btn},
                                 free_row(P::Utg, A::Fold), free_row(P::Mp, A::Fold), free_row(P::Co, A::Fold),
                                 free_row(P::Sb, A::Fold), free_row(P::Bb, A::Call)};
    PreflopSequenceReport report;
    report.valider = true;
    apply_preflop_sequence_report(app, report, true);
    EXPECT_EQ(app.spot.pot, "2200");
    EXPECT_EQ(app.spot.effective_stack, "9000");
    EXPECT_EQ(app.spot.pot_type, PotType::CustomPot);
    EXPECT_EQ(app.spot.oop_position, P::Bb);
    EXPECT_EQ(app.spot.ip_position, P::Btn);
    EXPECT_EQ(app.spot.oop, "AA");
    EXPECT_EQ(app.spot.ip, "KK");
    EXPECT_EQ(app.status_line.text, "📜 Pot 2200 chips, stack eff 9000 chips appliqués (Hero BTN vs Adv BB)");
    EXPECT_EQ(app.status_line.colour, kStatusOkColour);
    EXPECT_FALSE(app.sequence_open);
}

// The window applies only with a hero who has not folded and exactly two players in; three players
// or no hero are refused.
TEST(SequenceWindow, ApplyRule) {
    const auto outcome = [](std::vector<PreflopSequenceRow> rows) {
        return evaluate_preflop_sequence(rows, 10000, 400, TableFormat::SixMax, std::nullopt);
    };
    std::vector<PreflopSequenceRow> rows = {free_row(P::Utg, A::Fold), free_row(P::Mp, A::Fold),
                                            free_row(P::Co, A::Call), free_row(P::Btn, A::OpenRaise, true),
                                            free_row(P::Sb, A::Fold), free_row(P::Bb, A::Call)};
    EXPECT_FALSE(sequence_window_can_apply(outcome(rows)));  // three players
    rows[2].action = A::Fold;
    EXPECT_TRUE(sequence_window_can_apply(outcome(rows)));
    rows[3].hero = false;
    EXPECT_FALSE(sequence_window_can_apply(outcome(rows)));  // no hero
    // A folded hero with two others in.
    rows[2] = free_row(P::Co, A::Call, true);
    rows[2].action = A::Fold;
    EXPECT_FALSE(sequence_window_can_apply(outcome(rows)));
    EXPECT_TRUE(hero_out_of_hand(outcome(rows)));

    // Valider is void while the rule does not hold.
    AppState app;
    app.sequence_open = true;
    app.spot.preflop_sequence = rows;
    PreflopSequenceReport report;
    report.valider = true;
    apply_preflop_sequence_report(app, report, true);
    // Nothing is applied: the pot keeps its default and the window stays open.
    EXPECT_EQ(app.spot.pot, default_spot_settings().pot);
    EXPECT_TRUE(app.sequence_open);
}

}  // namespace
}  // namespace kestavo
