/*
 * Checks evaluate_preflop_sequence, which replays preflop rows against a stack and big blind for a
 * table format. From them it derives the pot, dead money, effective stack, players left, hero,
 * villain and warnings. It also checks range_for_preflop_action, which maps a seat and action to a
 * range string, and postflop_order_index, which orders seats for postflop action.
 */
#include "app/preflop_sequence.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "app/table_formats.h"
#include "engine/range.h"

namespace kestavo {
namespace {

using P = Position;
using A = PreflopAction;

// Builds a row with the third field false. The amount is in big blinds.
PreflopSequenceRow row(P p, A a, std::string amount = "", bool hero = false) {
    return PreflopSequenceRow{std::move(amount), hero, false, a, p};
}

// Defaults to a 10000-chip stack and a 400 big blind, so the blinds are 200 and 400.
PreflopOutcome eval(const std::vector<PreflopSequenceRow>& rows, TableFormat f = TableFormat::SixMax,
                    std::uint32_t stack = 10000, std::uint32_t bb = 400, std::optional<P> preferred = {}) {
    return evaluate_preflop_sequence(rows, stack, bb, f, preferred);
}

TEST(PreflopSequence, ButtonOpenAndBigBlindCall) {
    const PreflopOutcome o = eval({row(P::Utg, A::Fold), row(P::Mp, A::Fold), row(P::Co, A::Fold),
                                   row(P::Btn, A::OpenRaise, "2.5", true), row(P::Sb, A::Fold),
                                   row(P::Bb, A::Call, "")});
    // The pot is SB 200 + BTN 2.5 * 400 = 1000 + BB calling to 1000 = 2200. The effective stack is
    // 10000 - 1000 = 9000, and the folded SB's 200 is the dead money.
    EXPECT_EQ(o.pot, 2200u);
    EXPECT_EQ(o.players_at_flop, 2u);
    EXPECT_EQ(o.opponents, std::vector<P>{P::Bb});
    EXPECT_EQ(o.hero, P::Btn);
    EXPECT_EQ(o.villain, P::Bb);
    EXPECT_EQ(o.effective_stack, 9000u);
    EXPECT_EQ(o.dead_money, 200u);
    EXPECT_TRUE(o.warnings.empty());
}

TEST(PreflopSequence, EmptyListKeepsEveryoneInWithTheBlinds) {
    const PreflopOutcome o = eval({});
    // Only the blinds are in, 200 + 400 = 600, all six seats stay in, and the first seat, UTG, is
    // the villain.
    EXPECT_EQ(o.pot, 600u);
    EXPECT_EQ(o.players_at_flop, 6u);
    EXPECT_EQ(o.hero, std::nullopt);
    EXPECT_EQ(o.villain, P::Utg);
    EXPECT_EQ(o.effective_stack, 10000u);
    EXPECT_EQ(o.dead_money, 600u);
    EXPECT_EQ(o.warnings,
              std::vector<std::string>{"Aucune position marquée Hero (★) — clique l'étoile sur ta position"});
}

TEST(PreflopSequence, SecondHeroIsWarnedAndTheFirstKept) {
    const PreflopOutcome o = eval({row(P::Btn, A::OpenRaise, "2.5", true), row(P::Sb, A::Fold),
                                   row(P::Co, A::Call, "", true), row(P::Btn, A::Call, "", true)});
    EXPECT_EQ(o.hero, P::Btn);
    // "Ligne 3" counts rows from 1: the third row is the second hero mark, so BTN is kept.
    EXPECT_EQ(o.warnings, std::vector<std::string>{"Ligne 3 : plusieurs lignes marquées hero — gardé BTN"});
}

TEST(PreflopSequence, CallTakesTheLargestContributionOrItsOwnLargerAmount) {
    const struct {
        std::string amount;
        std::uint32_t caller_chips;
    } cases[] = {{"", 9 * 400}, {"12", 12 * 400}, {"5", 9 * 400}};
    for (const auto& c : cases) {
        const PreflopOutcome o = eval({row(P::Co, A::OpenRaise, "2.5"), row(P::Btn, A::ThreeBet, "9", true),
                                       row(P::Co, A::Call, c.amount)},
                                      TableFormat::SixMax, 100000, 400, P::Co);
        EXPECT_EQ(o.villain, P::Co);
        // CO's total replaces its 2.5 BB open rather than adding to it, so the stack loses only
        // the larger of the two amounts.
        EXPECT_EQ(o.effective_stack, 100000 - std::max(c.caller_chips, 9u * 400)) << c.amount;
        // SB 0.5 + BB 1 + BTN 9 + CO.
        EXPECT_EQ(o.pot, static_cast<std::uint32_t>(1.5 * 400 + 9 * 400) + c.caller_chips) << c.amount;
    }
}

TEST(PreflopSequence, AmountsThatAreNoMoneyChangeNothing) {
    // Letters, zero, negative, a leading blank, infinity and not-a-number.
    for (const char* amount : {"x", "0", "-2", " 3", "inf", "-inf", "NaN", "1e39", ""}) {
        const PreflopOutcome o = eval({row(P::Co, A::OpenRaise, amount, true)});
        EXPECT_EQ(o.pot, 600u) << amount;
        EXPECT_EQ(o.players_at_flop, 6u) << amount;
        EXPECT_EQ(o.effective_stack, 10000u) << amount;
        // A call after it is not lifted by it either.
        const PreflopOutcome c = eval({row(P::Co, A::OpenRaise, amount), row(P::Btn, A::Call, amount, true)});
        // With the open counting for nothing, the largest contribution is the big blind, so the
        // call adds 400: 600 + 400 = 1000.
        EXPECT_EQ(c.pot, 1000u) << amount;
    }
}

TEST(PreflopSequence, HugeAmountsSaturate) {
    // 1e30 BB overflows the chip counts, so the pot stops at the uint32 maximum and the stack and
    // dead money stop at 0.
    const PreflopOutcome o = eval({row(P::Btn, A::FiveBetAllIn, "1e30", true), row(P::Bb, A::Call)});
    EXPECT_EQ(o.pot, std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(o.effective_stack, 0u);
    EXPECT_EQ(o.dead_money, 0u);
}

TEST(PreflopSequence, FoldedHeroAndPreferredVillain) {
    const std::vector<PreflopSequenceRow> rows = {row(P::Co, A::OpenRaise, "2.5"), row(P::Btn, A::Fold, "", true),
                                                  row(P::Sb, A::Call), row(P::Bb, A::Call)};
    // Hero BTN folded: not an opponent, not at the flop; UTG and MP have no
    // row and are still in.
    const PreflopOutcome o = eval(rows, TableFormat::SixMax, 10000, 400, P::Btn);
    EXPECT_EQ(o.hero, P::Btn);
    EXPECT_EQ(o.opponents, (std::vector<P>{P::Utg, P::Mp, P::Co, P::Sb, P::Bb}));
    EXPECT_EQ(o.players_at_flop, 5u);
    EXPECT_TRUE(hero_out_of_hand(o));
    // When the preferred villain is the hero it is ignored and the first remaining opponent is
    // used; a preferred SB is honoured.
    EXPECT_EQ(o.villain, P::Utg);  // the preferred one is the hero: ignored
    EXPECT_EQ(eval(rows, TableFormat::SixMax, 10000, 400, P::Sb).villain, P::Sb);
    // hero_out_of_hand holds only for a hero who folded, and is false when the hero calls or when
    // no row is marked hero.
    EXPECT_FALSE(hero_out_of_hand(eval({row(P::Btn, A::Call, "", true)})));
    EXPECT_FALSE(hero_out_of_hand(eval({})));
}

TEST(PreflopSequence, LoneSurvivorIsTheVillainWithoutHero) {
    std::vector<PreflopSequenceRow> rows;
    for (P p : {P::Utg, P::Mp, P::Co, P::Btn, P::Sb}) rows.push_back(row(p, A::Fold));
    const PreflopOutcome o = eval(rows);
    // With one player left, that player is still named villain, and a warning is appended.
    EXPECT_EQ(o.villain, P::Bb);
    EXPECT_EQ(o.players_at_flop, 1u);
    EXPECT_EQ(o.warnings.back(), "Moins de 2 joueurs au flop — pas de spot postflop à analyser");
}

TEST(PreflopSequence, NineMaxSeatsTenAndBigBlindZeroHasNoMoney) {
    // The nine-max format seats ten players.
    EXPECT_EQ(eval({}, TableFormat::NineMax).players_at_flop, 10u);
    const PreflopOutcome o = eval({row(P::Btn, A::OpenRaise, "2.5", true), row(P::Bb, A::Call)},
                                  TableFormat::SixMax, 10000, 0);
    EXPECT_EQ(o.pot, 0u);
    EXPECT_EQ(o.dead_money, 0u);
    EXPECT_EQ(o.effective_stack, 10000u);
}

TEST(PreflopSequence, RangesForActions) {
    // A fold has no range; the other answers come from fixed strings or from the preset charts for
    // the seat and format.
    EXPECT_EQ(range_for_preflop_action(TableFormat::SixMax, P::Btn, A::Fold), std::nullopt);
    EXPECT_EQ(range_for_preflop_action(TableFormat::SixMax, P::Co, A::FourBet), "QQ+,AKs,AKo,A5s");
    EXPECT_EQ(range_for_preflop_action(TableFormat::SixMax, P::Btn, A::OpenRaise),
              std::string(*preset_range(TableFormat::SixMax, P::Btn, PresetChartKind::OpenRaiseChart)));
    const auto bb_call = range_for_preflop_action(TableFormat::SixMax, P::Bb, A::Call);
    const auto btn_call = range_for_preflop_action(TableFormat::SixMax, P::Btn, A::Call);
    ASSERT_TRUE(bb_call && btn_call);
    // A call from BB uses the defence chart, so it differs from BTN's call range.
    EXPECT_NE(*bb_call, *btn_call);
    EXPECT_EQ(*bb_call, std::string(*preset_range(TableFormat::SixMax, P::Bb, PresetChartKind::BbDefenseChart)));
    // Seats without a chart cell get the wide default, and every answer parses.
    for (TableFormat f : kTableFormats) {
        for (P p : kPositions) {
            for (A a : kPreflopActions) {
                const auto r = range_for_preflop_action(f, p, a);
                if (r) {
                    EXPECT_TRUE(parse_range(*r)) << *r;
                }
            }
        }
    }
    // MP1 has no 6-max chart cell and gets the wide default.
    EXPECT_EQ(range_for_preflop_action(TableFormat::SixMax, P::Mp1, A::OpenRaise),
              "22+,A2s+,K9s+,Q9s+,J9s+,T9s,98s,87s,ATo+,KJo+,QJo");
}

TEST(TableFormats, PostflopOrder) {
    // SB acts first and BB second, and BTN acts last: index 5 at 6-max and index 9 at nine-max.
    EXPECT_EQ(postflop_order_index(P::Btn, TableFormat::SixMax), 5u);
    EXPECT_EQ(postflop_order_index(P::Sb, TableFormat::SixMax), 0u);
    EXPECT_EQ(postflop_order_index(P::Bb, TableFormat::SixMax), 1u);
    EXPECT_EQ(postflop_order_index(P::Co, TableFormat::SixMax), 4u);
    EXPECT_EQ(postflop_order_index(P::Utg2, TableFormat::NineMax), 4u);
    EXPECT_EQ(postflop_order_index(P::Btn, TableFormat::NineMax), 9u);
    // Not seated: after every seat of the format.
    for (auto [p, f] : {std::pair{P::Mp, TableFormat::NineMax}, std::pair{P::Hj, TableFormat::SixMax}}) {
        // A seat the format lacks sorts after every seated position.
        for (P seat : table_format_seats(f)) EXPECT_GT(postflop_order_index(p, f), postflop_order_index(seat, f));
    }
}

}  // namespace
}  // namespace kestavo
