/*
 * Checks the Assistant, which turns a hand, a board, opponent ranges, a pot and a bet to call into
 * an equity, a required equity, EVs for fold, call and a pot-size raise, a verdict and a French
 * explanation. assistant_decision does the arithmetic from pot, bet and equity, and
 * assistant_verdict_text renders it. analyse_assistant runs the whole path from raw strings: it
 * picks an exact enumeration or a Monte Carlo by street and opponent count, and reports the first
 * input error as text.
 */
#include "app/assistant.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kestavo {
namespace {

// Arguments come in the order hand, board, villain, but AssistantRequest is filled as hand,
// villain, pot, to_call, board, extra. The defaults give a 100-chip pot with 30 to call.
AssistantRequest request(std::string hand, std::string board, std::string villain, std::string pot = "100",
                         std::string to_call = "30", std::vector<std::string> extra = {}) {
    return AssistantRequest{std::move(hand), std::move(villain), std::move(pot), std::move(to_call),
                            std::move(board), std::move(extra)};
}

TEST(Assistant, VerdictOverEquityAndPotOdds) {
    struct Case {
        std::uint32_t pot, to_call;
        double equity;
        double required, ev_call, ev_raise;
        AssistantVerdict verdict;
    };
    // The cases fit required = to_call / (pot + 2 × to_call) and ev_call = equity × (pot + 2 ×
    // to_call) − to_call. With pot 100 and a bet of 30 that is 30 / 160 = 0.1875 and 0.5 × 160 −
    // 30 = 50. With nothing to call and zero equity the verdict is still Fold.
    const Case cases[] = {
        {100, 30, 0.5, 0.1875, 50, 65, AssistantVerdict::Raise},
        {100, 30, 0.3, 0.1875, 18, 14.6, AssistantVerdict::Call},
        {100, 30, 0.15, 0.1875, -6, -23.2, AssistantVerdict::Fold},
        {100, 0, 0.0, 0.0, 0, -40, AssistantVerdict::Fold},
        {100, 0, 0.5, 0.0, 50, 65, AssistantVerdict::Raise},
        {100, 0, 0.004, 0.0, 0.4, -39.16, AssistantVerdict::Call},
        // A call that loses and a raise that wins: the raise only has to beat 0.5.
        {100, 100, 0.32, 1.0 / 3.0, -4, 2, AssistantVerdict::Raise},
        // The raise must beat the call by more than 0.5 chips.
        {100, 50, 1.0 / 3.0, 0.25, 50.0 / 3.0, 55.0 / 3.0, AssistantVerdict::Raise},
        {1000, 10, 0.05, 10.0 / 1020.0, 41, -301.3, AssistantVerdict::Call},
    };
    for (const Case& c : cases) {
        const AssistantDecision d = assistant_decision(c.pot, c.to_call, c.equity);
        EXPECT_NEAR(d.required_equity, c.required, 1e-12);
        EXPECT_NEAR(d.ev_call, c.ev_call, 1e-9) << c.equity;
        EXPECT_NEAR(d.ev_raise, c.ev_raise, 1e-9) << c.equity;
        // The verdict's inputs are printed on failure, since equity alone does not identify a
        // case.
        EXPECT_EQ(d.verdict, c.verdict) << c.pot << " " << c.to_call << " " << c.equity;
    }
}

TEST(Assistant, ExplanationOfEachVerdict) {
    const std::string head =
        "Ton équité brute vs la range adverse est de {}% sur le Flop (Ah Kd 7c) — moyenne sur 1081 runouts.\n\n";
    const std::string odds =
        "Pour rentabiliser un CALL, tu as besoin d'au moins 18.8% d'équité (le bet à payer est de 30 chips dans "
        "un pot total).\n\n";
    const std::string street = "Flop (Ah Kd 7c) — moyenne sur 1081 runouts";
    // The decision is built at a 100-chip pot and rendered with the same numbers, so these texts
    // check only the formatting.
    auto text = [&](double e, std::uint32_t c) {
        const AssistantDecision d = assistant_decision(100, c, e);
        return assistant_verdict_text(street, e, d.required_equity, d.ev_call, d.ev_raise, d.verdict, c);
    };
    // Percentages and chips print with one decimal, so 0.1875 shows as 18.8% and an EV of 18 as
    // +18.0 chips. A raise worth less than the call is called out as such.
    EXPECT_EQ(text(0.3, 30),
              "Ton équité brute vs la range adverse est de 30.0% sur le " + street + ".\n\n" + odds +
                  "▶ CALL : ton équité (30.0%) dépasse le seuil requis (18.8%). EV de call : +18.0 chips. EV de "
                  "raise (potsize) : +14.6 chips (moins bon — ne dépasse pas le call simple).");
    EXPECT_EQ(text(0.15, 30),
              "Ton équité brute vs la range adverse est de 15.0% sur le " + street + ".\n\n" + odds +
                  "▶ FOLD : ton équité (15.0%) est inférieure au seuil requis (18.8%) et l'EV de call est négative "
                  "(-6.0 chips). Tu paies plus que ce que tu peux gagner en moyenne.");
    // With nothing to pay, the pot-odds paragraph gives way to a sentence saying no bet is due.
    EXPECT_EQ(text(0.5, 0),
              "Ton équité brute vs la range adverse est de 50.0% sur le " + street + ".\n\n" +
                  "Pas de bet à payer (aucune action requise pour rester dans la main).\n\n" +
                  "▶ RAISE : ton équité est forte (50.0%) et la combinaison fold equity + showdown rend le raise "
                  "plus profitable que le call (EV raise +65.0 vs EV call +50.0). Considère un raise potsize.");
}

TEST(Assistant, ExactReportOfARiverSpot) {
    // Aces make a set; the wheel (53s, 4 combos) beats it, QQ and JJ (12) lose.
    const auto r = analyse_assistant(request("AdAs", "AhKc7d4s2h", "53s,QQ,JJ"));
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->title, "Assistant — équité 75.0% vs range adverse");
    EXPECT_EQ(r->mode, Mode::Assistant);
    EXPECT_EQ(r->pot, 100u);
    // The Assistant builds no solver tree, so the baseline matrices stay empty and there is no
    // exploit record.
    EXPECT_EQ(r->baseline, StrategyMatrices{});
    EXPECT_FALSE(r->exploit.has_value());
    EXPECT_GE(r->elapsed_ms, 0.0);
    ASSERT_TRUE(r->assistant.has_value());
    const AssistantOutcome& a = *r->assistant;
    EXPECT_EQ(a.street_text, "River (Ah Kc 7d 4s 2h)");
    EXPECT_EQ(a.combos_text, "16 combos modélisés");
    EXPECT_EQ(a.equity, 0.75);
    EXPECT_EQ(a.required_equity, 0.1875);
    EXPECT_EQ(a.ev_fold, 0.0);
    EXPECT_EQ(a.ev_call, 90.0);
    EXPECT_NEAR(a.ev_raise, 128.0, 1e-9);
    EXPECT_EQ(a.verdict, AssistantVerdict::Raise);
    // The hand is reported as AsAd, not in the typed order AdAs.
    EXPECT_EQ(format_combo(a.hand), "AsAd");
    EXPECT_EQ(a.explanation,
              "Ton équité brute vs la range adverse est de 75.0% sur le River (Ah Kc 7d 4s 2h).\n\n"
              "Pour rentabiliser un CALL, tu as besoin d'au moins 18.8% d'équité (le bet à payer est de 30 chips "
              "dans un pot total).\n\n"
              "▶ RAISE : ton équité est forte (75.0%) et la combinaison fold equity + showdown rend le raise plus "
              "profitable que le call (EV raise +128.0 vs EV call +90.0). Considère un raise potsize.");
    EXPECT_EQ(assistant_verdict_label(a.verdict), "RAISE");
}

TEST(Assistant, EquityPathsByStreet) {
    const auto flop = analyse_assistant(request("AhKh", "2c3d4s", "QQ"));
    ASSERT_TRUE(flop.has_value()) << flop.error();
    // After a flop 47 cards are unseen, and C(47, 2) = 47 × 46 / 2 = 1081 turn and river pairs are
    // averaged; after a turn it is 46 rivers.
    EXPECT_EQ(flop->assistant->street_text, "Flop (2c 3d 4s) — moyenne sur 1081 runouts");

    const auto turn = analyse_assistant(request("AhKh", "2c3d4s9c", "QQ"));
    ASSERT_TRUE(turn.has_value()) << turn.error();
    EXPECT_EQ(turn->assistant->street_text, "Turn (2c 3d 4s 9c) — moyenne sur 46 rivers");

    // A board of white space only is no board.
    for (std::string board : {"", "  \t "}) {
        // Some pair of 22+ is live on every board, so every draw counts.
        const auto pre = analyse_assistant(request("AsAd", board, "22+"));
        ASSERT_TRUE(pre.has_value()) << pre.error();
        EXPECT_EQ(pre->assistant->street_text, "Préflop — 1500 runouts Monte Carlo");
        // The preflop Monte Carlo result is checked only within bounds.
        EXPECT_GT(pre->assistant->equity, 0.75);
        EXPECT_LT(pre->assistant->equity, 0.9);
    }
    // The same answer every time: the preflop draws use a fixed seed.
    EXPECT_EQ(analyse_assistant(request("AsAd", "", "KK"))->assistant->equity,
              analyse_assistant(request("AsAd", "", "KK"))->assistant->equity);
}

TEST(Assistant, SeveralOpponentsGoThroughMonteCarlo) {
    // A non-empty extra list adds opponents and sends even a preflop spot through the multi-way
    // Monte Carlo. Only text prefixes and equity bounds are pinned.
    const auto r = analyse_assistant(request("AsAd", "", "KK", "100", "30", {"QQ"}));
    ASSERT_TRUE(r.has_value()) << r.error();
    const AssistantOutcome& a = *r->assistant;
    EXPECT_EQ(a.combos_text, "2 adversaires (multi-way Monte Carlo)");
    EXPECT_EQ(a.street_text.rfind("préflop — multi-way 2 adversaires, ", 0), 0u) << a.street_text;
    EXPECT_GT(a.equity, 0.55);
    EXPECT_LT(a.equity, 0.8);
    EXPECT_EQ(r->title.rfind("Assistant — équité ", 0), 0u);

    const auto flop = analyse_assistant(request("AsAd", "2c3d4s", "KK", "100", "30", {"QQ", "JJ"}));
    ASSERT_TRUE(flop.has_value()) << flop.error();
    EXPECT_EQ(flop->assistant->combos_text, "3 adversaires (multi-way Monte Carlo)");
    // On a flop the multi-way street text starts with the board cards, the opponent count and 8000
    // simulations.
    EXPECT_EQ(flop->assistant->street_text.rfind("2c 3d 4s — multi-way 3 adversaires, 8000 simulations", 0), 0u)
        << flop->assistant->street_text;
}

TEST(Assistant, ErrorTexts) {
    struct Case {
        AssistantRequest req;
        std::string_view error;
    };
    // Each error names the failing input in French. The hand is read before the opponent range,
    // the range before the pot, and the pot before the board, so a blank pot is reported even when
    // the board is junk. "+100" parses and "-5" does not. A board with one leading space is a
    // length error and one with two is a rank error, since only a wholly blank board is trimmed
    // away.
    const Case cases[] = {
        {request("AhAh", "", "QQ"), "Ma main : Duplicate"},
        {request("Ah", "", "QQ"), "Ma main : BadLength"},
        {request("AhKx", "", "AKx"), "Ma main : BadCard(BadSuit)"},
        {request("AhKh", "", "AKx", ""), "Range adverse : BadClass(BadSuitedness('x'))"},
        {request("AhKh", "junk", "QQ", ""), "Pot : cannot parse integer from empty string"},
        {request("AhKh", "", "QQ", "1e3"), "Pot : invalid digit found in string"},
        {request("AhKh", "", "QQ", "-5"), "Pot : invalid digit found in string"},
        {request("AhKh", "", "QQ", "+100", "4294967296"), "Bet à payer : number too large to fit in target type"},
        {request("AhKh", " 2c3d4s", "QQ"), "Board : BadLength"},
        {request("AhKh", "  2c3d4s", "QQ"), "Board : BadCard(BadRank)"},
        {request("AhKh", "2c3d2c", "QQ"), "Board : Duplicate(Card(2c))"},
        {request("AhKh", "AhQd2c", "QQ"), "Conflit : la carte Ah de ta main est aussi au board."},
        {request("AhKh", "KhQd2c", "QQ"), "Conflit : la carte Kh de ta main est aussi au board."},
        {request("KhAh", "AhKhQh", "QQ"), "Conflit : la carte Ah de ta main est aussi au board."},
        {request("AhKh", "2c3d4s", "QQ", "100", "30", {"ZZ"}), "Adversaire 2 : BadClass(BadRank('Z'))"},
        {request("AhKh", "2c3d4s", "QQ", "100", "30", {"22+", "AKx"}),
         "Adversaire 3 : BadClass(BadSuitedness('x'))"},
        {request("AsKd", "", "QQ", "100", "30", {"AsAh"}),
         "Aucun showdown viable : ranges adverses incompatibles avec ta main / le board."},
        // Nothing of the opponent's range can be dealt.
        {request("QhQd", "", "QhQc,QdQs"), "Aucun runout viable (range adverse vide après blockers ?)"},
        {request("AsKd", "", ""), "Aucun runout viable (range adverse vide après blockers ?)"},
        {request("QhQd", "AsKd7c", "AsAh"), "Aucun runout compatible (range adverse vide après blockers)."},
        {request("QhQd", "AsKd7c2h", "AsAh"), "Aucune river compatible (range adverse vide après blockers)."},
        {request("QhQd", "AsKd7c2h3h", "AsAh,QcQh"),
         "Aucune main adverse compatible (range adverse vide après blockers)."},
    };
    // When every opponent combo is blocked, the refusal's wording depends on the street: preflop,
    // flop, turn and river each have their own text. An empty range gives the preflop one, and a
    // blocked extra opponent gives the showdown text.
    for (const Case& c : cases) {
        const auto r = analyse_assistant(c.req);
        ASSERT_FALSE(r.has_value()) << c.error;
        EXPECT_EQ(r.error(), c.error);
    }
}

TEST(Assistant, EquityOfABoardOfAnotherSize) {
    Board six{};  // a two-card board cannot come from the parser, but the entry still answers
    six.cards[0] = card_of(0, 0);
    six.cards[1] = card_of(1, 1);
    six.count = 2;
    // The equity entry refuses a two-card board with a text listing the board sizes it takes: 0,
    // 3, 4 or 5.
    const auto r = assistant_equity(Hand{card_of(12, 3), card_of(12, 2)}, six, RangeWeights{});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "Board de taille 2 non supporté (attendu 0, 3, 4 ou 5)");
    // The lower-case label is the one that opens the preflop multi-way street text.
    EXPECT_EQ(preflop_street_label(), "préflop");
}

}  // namespace
}  // namespace kestavo
