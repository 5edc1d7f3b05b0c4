#include "app/icm_calculator.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "../core/refused_threads.h"
#include "app/app_state.h"
#include "app/frame.h"
#include "core/fault.h"
#include "core/number.h"
#include "engine/icm.h"
#include "engine/nash_headsup.h"

namespace kestavo {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

HandClass cls(std::string_view name) { return *parse_hand_class(name); }

std::size_t grid_index(std::string_view name) {
    const auto classes = grid_classes();
    for (std::size_t i = 0; i < kClassCount; ++i) {
        if (classes[i] == cls(name)) return i;
    }
    return kClassCount;
}

double icm_hero(std::vector<double> stacks, const std::vector<double>& payouts, std::size_t hero) {
    return icm_equities(stacks, payouts)[hero];
}

// The first opening on the default table, then whatever the test changes.
AppState opened() {
    AppState app;
    prefill_icm_inputs(app);
    return app;
}

// Polls like the frame does until the job has answered; the bound only turns
// a hang into a failure.
template <class Poll>
void wait_until_answered(AppState& app, Poll poll) {
    for (int i = 0; i < 60'000 && poll(app); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

NashHeadsUpResult fake_headsup(std::uint64_t iterations) {
    NashHeadsUpResult r;
    for (const HandClass& c : grid_classes()) {
        r.sb_jam.emplace(c, c == cls("AA") || c == cls("KK"));
        r.bb_call.emplace(c, c == cls("AA"));
    }
    r.iterations = iterations;
    r.converged = true;
    return r;
}

// ---- Reading ----------------------------------------------------------------

TEST(IcmReading, NumbersPayoutsAndFallbacks) {
    struct Case {
        std::string_view text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {" 12.5 ", 12.5}, {"-3", -3.0},    {"1e3", 1000.0},     {"+7", 7.0},       {"", std::nullopt},
        {"x", std::nullopt}, {"1,5", std::nullopt}, {"inf", std::nullopt}, {"-Infinity", std::nullopt},
        {"nan", std::nullopt}, {"1e999", std::nullopt}, {"\u00a05\u2003", 5.0},
    };
    for (const Case& c : cases) EXPECT_EQ(read_icm_number(c.text), c.value) << c.text;

    const std::vector<double> payouts = read_icm_payouts("50, 30, x, , 20");
    EXPECT_EQ(payouts, (std::vector<double>{50, 30, 20}));
    EXPECT_EQ(icm_prize_pool(payouts), 100.0);
    EXPECT_EQ(read_icm_payouts("inf,nan,1e999,-10"), std::vector<double>{-10});  // negative stays
    EXPECT_FALSE(icm_pool_is_positive(icm_prize_pool(read_icm_payouts("-10"))));
    EXPECT_FALSE(icm_pool_is_positive(icm_prize_pool(read_icm_payouts("1e308,1e308"))));  // overflows
    const std::vector<std::string> stacks = {"100", "inf", "abc", "-5", "1e999", "nan"};
    EXPECT_EQ(read_icm_stacks(stacks), (std::vector<double>{100, 0, 0, -5, 0, 0}));

    // Every other field falls back: dead money 0, the jam to the smaller
    // stack, the blinds to 0.5 and 1.
    IcmCalculatorState c;
    c.player_stacks = {"10000", "8000"};
    c.payouts = "50,30,20";
    c.dead_money = "inf";
    c.jam_amount = "nan";
    c.hero_index = 0;
    c.villain_index = 1;
    c.villain_call_probability = 0.4;
    c.called_equity = 0.45;
    c.sb_blind = "1e999";
    c.bb_blind = "-inf";
    const JamVsFold r = *jam_vs_fold_of(c);
    EXPECT_DOUBLE_EQ(r.chip_ev, 0.4 * (0.45 * 8000 - 0.55 * 8000));
    const auto job = nash_headsup_job_of(c);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->sb_blind, 0.5);
    EXPECT_EQ(job->bb_blind, 1.0);
    EXPECT_EQ(job->sb_stack, 10000);
    EXPECT_EQ(job->bb_stack, 8000);
    EXPECT_EQ(icm_jam_hint(read_icm_stacks(c.player_stacks), 0, 1), "8000");
}

// Every figure the window prints from the calculator's fields: the equity
// table, its totals line, the jam hint and the four Jam vs Fold tiles.
std::vector<std::string> shown_figures(const IcmCalculatorState& c) {
    const std::vector<double> stacks = read_icm_stacks(c.player_stacks);
    const std::vector<double> payouts = read_icm_payouts(c.payouts);
    const double pool = icm_prize_pool(payouts);
    std::vector<std::string> out;
    double total = 0;
    if (const auto eq = icm_table_equities(stacks, payouts)) {
        for (double e : *eq) {
            out.push_back(icm_equity_text(e));
            out.push_back(icm_pool_share_text(e, pool));
            total += e;
        }
    }
    out.push_back(icm_totals_line(total, pool));
    out.push_back(icm_jam_hint(stacks, c.hero_index, c.villain_index));
    if (const auto r = jam_vs_fold_of(c)) {
        const JamVsFoldTexts t = jam_vs_fold_texts(*r);
        for (const std::string& s : {t.jam_value, t.fold_value, t.delta, t.chip_ev}) out.push_back(s);
    }
    return out;
}

TEST(IcmReading, HugeAmountsNeverReachTheScreenAsNaNInfOrRunAwayFigures) {
    // Each amount alone and each list's total (in magnitude) stay within the
    // limit; beyond it a field does not read, as "inf" never did.
    EXPECT_EQ(read_icm_number("1e12"), 1e12);
    EXPECT_EQ(read_icm_number("-1e12"), -1e12);
    EXPECT_EQ(read_icm_number("1.0000001e12"), std::nullopt);
    EXPECT_EQ(read_icm_number("1e308"), std::nullopt);
    const std::vector<std::string> both_huge = {"1e308", "1e308"};
    EXPECT_EQ(read_icm_stacks(both_huge), (std::vector<double>{0, 0}));
    const std::vector<std::string> sum_too_big = {"6e11", "-6e11", "3e11"};
    EXPECT_EQ(read_icm_stacks(sum_too_big), (std::vector<double>{6e11, 0, 3e11}));
    EXPECT_EQ(read_icm_payouts("6e11,6e11,50"), (std::vector<double>{6e11, 50}));
    EXPECT_TRUE(read_icm_payouts("1e308,1e308").empty());

    struct Case {
        std::string_view what;
        std::vector<std::string> stacks;
        std::string payouts;
        std::string dead_money;
        std::string jam;
        double call_probability = 0.4;
    };
    const Case cases[] = {
        {"stacks 1e308", {"1e308", "1e308"}, "50,30,20", "1500", ""},
        {"payouts 1e308", {"10000", "10000"}, "1e308,1e308", "1500", ""},
        {"dead money 1e300", {"10000", "10000"}, "50,30,20", "1e300", ""},
        {"jam 1e300", {"10000", "10000"}, "50,30,20", "1500", "1e300"},
        {"every amount at the limit", {"5e11", "5e11"}, "1e12", "1e12", "1e12"},
        {"P(call) typed past 1", {"10000", "8000"}, "50,30,20", "1500", "", 1e300},
        {"P(call) NaN", {"10000", "8000"}, "50,30,20", "1500", "", kNaN},
    };
    for (const Case& k : cases) {
        IcmCalculatorState c;
        c.player_stacks = k.stacks;
        c.payouts = k.payouts;
        c.dead_money = k.dead_money;
        c.jam_amount = k.jam;
        c.villain_index = 1;
        c.villain_call_probability = k.call_probability;
        c.called_equity = 0.45;
        for (const std::string& figure : shown_figures(c)) {
            EXPECT_EQ(figure.find("NaN"), std::string::npos) << k.what << ": " << figure;
            EXPECT_EQ(figure.find("inf"), std::string::npos) << k.what << ": " << figure;
            // The totals line holds two figures; the others one.
            EXPECT_LE(figure.size(), figure.starts_with("Total") ? 80u : 20u) << k.what << ": " << figure;
        }
    }
    // A value that does not read falls back as any other: the 1e300 dead
    // money counts 0, so the jam's chip EV is that of the two stacks alone.
    IcmCalculatorState c;
    c.player_stacks = {"10000", "10000"};
    c.payouts = "50,30,20";
    c.dead_money = "1e300";
    c.villain_index = 1;
    c.villain_call_probability = 0.4;
    c.called_equity = 0.45;
    EXPECT_DOUBLE_EQ(jam_vs_fold_of(c)->chip_ev, 0.4 * (0.45 * 10000 - 0.55 * 10000));
}

TEST(IcmReading, EquityTableAndTotals) {
    const std::vector<double> payouts = {50, 30, 20};
    const std::vector<double> stacks = {5000, 3000, 2000};
    const auto eq = icm_table_equities(stacks, payouts);
    ASSERT_TRUE(eq);
    EXPECT_EQ(*eq, icm_equities(stacks, payouts));
    EXPECT_EQ(icm_equity_text((*eq)[0]), "38.39");
    EXPECT_EQ(icm_pool_share_text((*eq)[0], 100), "38.4%");
    // No chips at all, or no positive pool: no equities.
    const std::vector<double> broke = {0, 0};
    EXPECT_FALSE(icm_table_equities(broke, payouts));
    const std::vector<double> nothing = {0};
    EXPECT_FALSE(icm_table_equities(stacks, nothing));
    EXPECT_EQ(icm_pool_share_text(12, 0), "0.0%");
    EXPECT_EQ(icm_totals_line(100, 100), "Total équité : 100.00   ·   Prizepool : 100.00");
    // A payout list longer than the players: the extra places count in the
    // pool, not in the equities.
    const std::vector<double> two = {6000, 4000};
    const auto short_table = icm_table_equities(two, payouts);
    EXPECT_NEAR((*short_table)[0] + (*short_table)[1], 80.0, 1e-9);
}

// ---- Opening --------------------------------------------------------------------

TEST(IcmPrefill, FromTheTableOrTheDefaults) {
    // The default table: hero on the button, the big blind active.
    AppState app = opened();
    const IcmCalculatorState& c = app.icm_calc;
    EXPECT_TRUE(app.icm_open);
    EXPECT_EQ(c.player_stacks, (std::vector<std::string>{"10000", "10000"}));
    EXPECT_EQ(c.payouts, "50,30,20");
    EXPECT_EQ(c.dead_money, "1500");
    EXPECT_EQ(c.villain_call_range, "22+,A2s+,A9o+,KTs+,KQo,QJs");
    EXPECT_EQ(c.sb_blind, "0.5");
    EXPECT_EQ(c.bb_blind, "1");
    EXPECT_EQ(c.jam_amount, "");
    EXPECT_EQ(c.hero_index, 0u);
    EXPECT_EQ(c.villain_index, 1u);
    EXPECT_EQ(c.villain_call_probability, 0.4);
    EXPECT_EQ(c.called_equity, 0.45);

    // One seat in play, or none: three default players.
    struct Case {
        std::vector<Seat> seats;
    };
    std::vector<Seat> one = build_seats(TableFormat::SixMax, "10000");
    for (Seat& s : one) {
        if (s.role == SeatRole::ActiveOpponent) s.role = SeatRole::Folded;
    }
    for (const auto& seats : {one, std::vector<Seat>{}}) {
        AppState other;
        other.spot.seats = seats;
        prefill_icm_inputs(other);
        EXPECT_EQ(other.icm_calc.player_stacks, (std::vector<std::string>{"5000", "3000", "2000"}));
        EXPECT_EQ(other.icm_calc.villain_index, 1u);
    }

    // Reopening keeps every edit and refills only what was emptied.
    app.icm_open = false;
    app.icm_calc.player_stacks = {"1", "2", "3"};
    app.icm_calc.payouts = "  ";
    app.icm_calc.dead_money = "7";
    app.icm_calc.villain_call_probability = 0.9;
    app.icm_calc.called_equity = -1;
    app.icm_calc.hero_index = 2;
    app.icm_calc.villain_index = 2;
    prefill_icm_inputs(app);
    EXPECT_TRUE(app.icm_open);
    EXPECT_EQ(app.icm_calc.player_stacks, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(app.icm_calc.payouts, "50,30,20");
    EXPECT_EQ(app.icm_calc.dead_money, "7");
    EXPECT_EQ(app.icm_calc.villain_call_probability, 0.9);
    EXPECT_EQ(app.icm_calc.called_equity, 0.45);
    EXPECT_EQ(app.icm_calc.villain_index, 2u);  // min(hero + 1, n - 1): still the hero, left for the window
}

// ---- Requests ------------------------------------------------------------------

TEST(IcmRequests, PlayerButtonsInOrder) {
    AppState app = opened();
    auto players = [&] { return app.icm_calc.player_stacks; };
    IcmRequests remove;
    remove.remove_player = true;
    apply_icm_requests(app, remove);  // two players stay two
    EXPECT_EQ(players().size(), 2u);

    IcmRequests add;
    add.add_player = true;
    while (players().size() < kIcmCalculatorMaxPlayers) {
        EXPECT_TRUE(icm_can_add_player(players().size()));
        apply_icm_requests(app, add);
    }
    EXPECT_EQ(players().back(), "1000");
    EXPECT_FALSE(icm_can_add_player(players().size()));
    apply_icm_requests(app, add);  // the cap holds
    EXPECT_EQ(players().size(), kIcmCalculatorMaxPlayers);

    // Add then remove in one frame: added first, then the last one goes.
    IcmRequests both;
    both.add_player = both.remove_player = true;
    app.icm_calc.player_stacks = {"1", "2", "3"};
    apply_icm_requests(app, both);
    EXPECT_EQ(players(), (std::vector<std::string>{"1", "2", "3"}));

    // From the seats: only with two in play, and nothing else changes.
    app.icm_calc.hero_index = 2;
    IcmRequests seats;
    seats.stacks_from_seats = true;
    for (Seat& s : app.spot.seats) {
        if (s.role == SeatRole::ActiveOpponent) s.role = SeatRole::Folded;
    }
    apply_icm_requests(app, seats);
    EXPECT_EQ(players(), (std::vector<std::string>{"1", "2", "3"}));
    app.spot.seats.front().role = SeatRole::ActiveOpponent;
    app.spot.seats.front().stack = "777";
    apply_icm_requests(app, seats);
    EXPECT_EQ(players().size(), 2u);
    EXPECT_EQ(players().front(), "777");
    EXPECT_EQ(app.icm_calc.hero_index, 2u);
}

// ---- Jam vs Fold ---------------------------------------------------------------

TEST(JamVsFold, Cases) {
    const std::vector<double> payouts = {50, 30, 20};
    const std::vector<double> even = {10000, 10000};
    struct Case {
        const char* what;
        std::vector<double> stacks;
        double dead, jam, p, e;
        double jam_value, fold_value, chip_ev;
        bool verdict_jam;
    };
    const double even_fold = icm_hero({10000, 11500}, payouts, 0);
    const double even_steal = icm_hero({11500, 10000}, payouts, 0);
    const double even_win = icm_hero({21500, 0}, payouts, 0);
    const double even_lose = icm_hero({0, 21500}, payouts, 0);
    const Case cases[] = {
        {"the reference spot", even, 1500, 10000, 0.4, 0.45,
         0.6 * even_steal + 0.4 * 0.45 * even_win + 0.4 * 0.55 * even_lose, even_fold, 770, true},
        {"never called", even, 1500, 10000, 0, 0.45, even_steal, even_fold, 1500, true},
        {"always called and winning", even, 1500, 10000, 1, 1, even_win, even_fold, 11500, true},
        {"a jam above both stacks risks the opponent's", {4000, 6000}, 1000, 50000, 1, 1,
         icm_hero({4000 + 1000 + 4000, 2000}, payouts, 0), icm_hero({4000, 7000}, payouts, 0), 5000, true},
        {"nor more than the hero holds", {2000, 4000}, 3000, 9999, 1, 1,
         icm_hero({2000 + 3000 + 2000, 2000}, payouts, 0), icm_hero({2000, 7000}, payouts, 0), 5000, true},
        {"a jam of 0 wins only the dead money", even, 1500, 0, 1, 1, even_steal, even_fold, 1500, true},
        {"a negative jam risks nothing: losing is folding", even, 1500, -500, 1, 0, even_fold, even_fold, 0, true},
        {"no dead money and no call: exactly even", even, 0, 10000, 0, 0.5, icm_hero(even, payouts, 0),
         icm_hero(even, payouts, 0), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = evaluate_jam_vs_fold(c.stacks, payouts, 0, 1, c.dead, c.jam, c.p, c.e);
        ASSERT_TRUE(r);
        EXPECT_NEAR(r->jam_value, c.jam_value, 1e-9);
        EXPECT_NEAR(r->fold_value, c.fold_value, 1e-9);
        EXPECT_NEAR(r->delta, r->jam_value - r->fold_value, 1e-12);
        EXPECT_NEAR(r->chip_ev, c.chip_ev, 1e-9);
        EXPECT_EQ(jam_is_plus_ev(r->delta), c.verdict_jam);
    }
    EXPECT_EQ(format_fixed(evaluate_jam_vs_fold(even, payouts, 0, 1, 1500, 10000, 0.4, 0.45)->chip_ev, 0, true),
              "+770");

    // With a short third player the same jam wins chips but loses prize
    // money: the risk premium note shows.
    const std::vector<double> bubble = {10000, 10000, 2000};
    const auto premium = *evaluate_jam_vs_fold(bubble, payouts, 0, 1, 1500, 10000, 0.4, 0.45);
    EXPECT_NEAR(premium.chip_ev, 770, 1e-9);
    EXPECT_FALSE(jam_is_plus_ev(premium.delta));
    EXPECT_TRUE(jam_shows_risk_premium(premium));
    const auto losing = *evaluate_jam_vs_fold(even, payouts, 0, 1, 0, 10000, 1, 0.2);
    EXPECT_FALSE(jam_is_plus_ev(losing.delta));
    EXPECT_FALSE(jam_shows_risk_premium(losing));

    // A NaN folds; the same player twice, or one past the list, is no spot.
    const auto nan = evaluate_jam_vs_fold(even, payouts, 0, 1, 1500, 10000, kNaN, 0.5);
    ASSERT_TRUE(nan);
    EXPECT_FALSE(jam_is_plus_ev(nan->delta));
    EXPECT_FALSE(evaluate_jam_vs_fold(even, payouts, 1, 1, 0, 0, 0.5, 0.5));
    EXPECT_FALSE(evaluate_jam_vs_fold(even, payouts, 0, 2, 0, 0, 0.5, 0.5));

    // Indices past the list are clamped to the last player.
    IcmCalculatorState c;
    c.hero_index = 7;
    c.villain_index = 9;
    clamp_hero_villain(c, 3);
    EXPECT_EQ(c.hero_index, 2u);
    EXPECT_EQ(c.villain_index, 2u);
}

// ---- ICM push chart ------------------------------------------------------------

TEST(IcmPushChart, RepresentativesCallSharesAndCounts) {
    AppState app = opened();
    compute_icm_push_chart(app);
    ASSERT_TRUE(app.icm_calc.push_chart);
    const auto first = *app.icm_calc.push_chart;
    EXPECT_EQ(first.size(), kClassCount);
    compute_icm_push_chart(app);
    EXPECT_EQ(*app.icm_calc.push_chart, first);  // fixed seed
    EXPECT_TRUE(first.at(cls("AA")));

    struct Case {
        std::string range;
        std::string_view hand;
        double share;
    };
    const Case cases[] = {
        {"AA", "AA", 1.0 / 1225},  // AhAs, the one left beside AdAc
        {"AA", "KK", 6.0 / 1225},
        {"22+,A2s+,K2s+,Q2s+,J2s+,T2s+,92s+,82s+,72s+,62s+,52s+,42s+,32s,A2o+,K2o+,Q2o+,J2o+,T2o+,92o+,82o+,72o+,"
         "62o+,52o+,42o+,32o",
         "72o", 1.0},
        {"", "AKs", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        app.icm_calc.villain_call_range = c.range;
        const auto d = icm_push_chart_details(app.icm_calc);
        ASSERT_TRUE(d);
        EXPECT_NEAR(d->classes[grid_index(c.hand)].call_share, c.share, 1e-12);
    }
    // An empty call range: nobody calls, every class jams.
    compute_icm_push_chart(app);
    EXPECT_EQ(push_chart_count_line(*app.icm_calc.push_chart), "169 / 169 classes jammées (100% de l'éventail)");
    std::unordered_map<HandClass, bool> half;
    const auto classes = grid_classes();
    for (std::size_t i = 0; i < kClassCount; ++i) half.emplace(classes[i], i < 84);
    EXPECT_EQ(push_chart_count_line(half), "84 / 169 classes jammées (50% de l'éventail)");
}

TEST(IcmPushChart, ChipsAtRiskAreCappedByBothStacks) {
    // A jam typed above both stacks risks only the smaller stack.
    AppState app = opened();
    app.icm_calc.player_stacks = {"3000", "9000", "5000"};
    app.icm_calc.jam_amount = "1e6";
    const auto capped = icm_push_chart_details(app.icm_calc);
    app.icm_calc.jam_amount = "3000";
    const auto exact = icm_push_chart_details(app.icm_calc);
    ASSERT_TRUE(capped && exact);
    for (std::size_t i = 0; i < kClassCount; ++i) EXPECT_EQ(capped->classes[i].jam_value, exact->classes[i].jam_value);
}

TEST(IcmPushChart, RefusalsRemoveTheChart) {
    struct Case {
        const char* what;
        std::function<void(IcmCalculatorState&)> change;
        bool message;
    };
    const Case cases[] = {
        {"one player", [](IcmCalculatorState& c) { c.player_stacks = {"100"}; }, false},
        {"no positive pool", [](IcmCalculatorState& c) { c.payouts = "0, x"; }, false},
        {"hero is the opponent", [](IcmCalculatorState& c) { c.villain_index = 0; }, false},
        {"both past the list", [](IcmCalculatorState& c) { c.hero_index = 5, c.villain_index = 8; }, false},
        {"a bad range", [](IcmCalculatorState& c) { c.villain_call_range = "AKx"; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AppState app = opened();
        compute_icm_push_chart(app);
        ASSERT_TRUE(app.icm_calc.push_chart);
        c.change(app.icm_calc);
        IcmRequests generate;
        generate.generate_push_chart = true;
        EXPECT_TRUE(apply_icm_requests(app, generate));  // drawn again at once
        EXPECT_FALSE(app.icm_calc.push_chart);
        if (c.message) {
            EXPECT_EQ(app.status_line, (StatusLine{"Range de call invalide.", Rgba{202, 56, 64, 255}}));
        } else {
            EXPECT_FALSE(app.status_line.text);
        }
    }
}

// ---- Nash starts ---------------------------------------------------------------

TEST(NashStarts, RefusalsAndWhatTheJobsGet) {
    struct Case {
        const char* what;
        std::function<void(IcmCalculatorState&)> change;
        std::optional<std::string> headsup_refusal;   // none: starts; "": nothing, silently
        std::optional<std::string> multiway_refusal;
    };
    const Case cases[] = {
        {"three players", [](IcmCalculatorState&) {}, std::nullopt, std::nullopt},
        {"one player", [](IcmCalculatorState& c) { c.player_stacks = {"100"}; }, "", ""},
        {"hero is the opponent", [](IcmCalculatorState& c) { c.villain_index = 0; },
         "Choisis Hero ≠ Adversaire pour le Nash.", std::nullopt},
        {"both past the list", [](IcmCalculatorState& c) { c.hero_index = 4, c.villain_index = 7; },
         "Choisis Hero ≠ Adversaire pour le Nash.", std::nullopt},
        {"no positive pool", [](IcmCalculatorState& c) { c.payouts = "-5,5"; }, "", ""},
        {"no caller ticked (checked before the payouts)",
         [](IcmCalculatorState& c) {
             c.caller_flags = {true, false, false};
             c.payouts = "";
         },
         "", "Coche au moins un caller pour le Nash multi-way."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IcmCalculatorState calc;
        calc.player_stacks = {"3000", "2000", "1000"};
        calc.payouts = "50,30,20";
        calc.villain_index = 1;
        c.change(calc);
        const auto hu = nash_headsup_job_of(calc);
        if (c.headsup_refusal) {
            ASSERT_FALSE(hu);
            EXPECT_EQ(hu.error().value_or(""), *c.headsup_refusal);
        } else {
            EXPECT_TRUE(hu);
        }
        const auto mw = nash_multiway_job_of(calc);
        if (c.multiway_refusal) {
            ASSERT_FALSE(mw);
            EXPECT_EQ(mw.error().value_or(""), *c.multiway_refusal);
        } else {
            EXPECT_TRUE(mw);
        }
    }

    // The multi-way job: the clamped hero pushes against the ticked others;
    // the flags follow the players, new ones ticked.
    IcmCalculatorState calc;
    calc.player_stacks = {"3000", "2000", "1000", "500"};
    calc.payouts = "50,30,20";
    calc.dead_money = "abc";
    calc.hero_index = 9;
    calc.caller_flags = {false, true};
    const auto mw = nash_multiway_job_of(calc);
    ASSERT_TRUE(mw);
    EXPECT_EQ(calc.caller_flags, (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(mw->pusher, 3u);
    EXPECT_EQ(mw->callers, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(mw->stacks, (std::vector<double>{3000, 2000, 1000, 500}));
    EXPECT_EQ(mw->dead_money, 0.0);
    sync_caller_flags(calc.caller_flags, 2);
    EXPECT_EQ(calc.caller_flags, (std::vector<bool>{false, true}));

    // A refusal goes to the status line in red and starts nothing.
    AppState app = opened();
    app.icm_calc.villain_index = 0;
    start_nash_headsup(app);
    EXPECT_FALSE(app.nash_headsup_busy);
    EXPECT_FALSE(app.nash_headsup_receiver);
    EXPECT_EQ(app.status_line, (StatusLine{"Choisis Hero ≠ Adversaire pour le Nash.", Rgba{202, 56, 64, 255}}));
}

// ---- Nash jobs -----------------------------------------------------------------

// Records the faults the jobs raise (the crash log's place) for one test.
class FaultRecorder {
public:
    FaultRecorder() {
        previous_ = install_fault_hook([this](const Fault& f) {
            std::lock_guard lock(m_);
            messages_.push_back(f.message);
        });
    }
    ~FaultRecorder() { install_fault_hook(previous_); }
    std::vector<std::string> messages() {
        std::lock_guard lock(m_);
        return messages_;
    }

private:
    std::mutex m_;
    std::vector<std::string> messages_;
    FaultHook previous_;
};

TEST(NashJobs, ResultsArriveThroughTheFrameEvenWithTheWindowClosed) {
    AppState app = opened();
    app.icm_calc.player_stacks = {"3000", "2000", "1000"};
    app.nash_headsup_result = fake_headsup(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    NashHeadsUpJob seen;
    start_nash_headsup(app, [&, released](const NashHeadsUpJob& job, const NashStop&) {
        seen = job;
        released.wait();
        return fake_headsup(42);
    });
    EXPECT_TRUE(app.nash_headsup_busy);
    EXPECT_EQ(app.nash_headsup_result->iterations, 1u);  // the old result stays meanwhile
    EXPECT_TRUE(poll_nash_headsup(app));

    app.icm_open = false;  // the window closes; the job goes on
    release.set_value();
    wait_until_answered(app, poll_nash_headsup);
    EXPECT_FALSE(app.nash_headsup_busy);
    EXPECT_FALSE(app.nash_headsup_receiver);
    ASSERT_TRUE(app.nash_headsup_result);
    EXPECT_EQ(app.nash_headsup_result->iterations, 42u);
    EXPECT_EQ(headsup_summary_line(*app.nash_headsup_result),
              "SB jam : 2/169   ·   BB call : 1/169   ·   42 itérations");
    EXPECT_EQ(seen.sb_stack, 3000);
    EXPECT_EQ(seen.bb_stack, 2000);
    EXPECT_EQ(seen.payouts, (std::vector<double>{50, 30, 20}));
    EXPECT_EQ(seen.sb_blind, 0.5);
    EXPECT_EQ(seen.bb_blind, 1.0);

    // The multi-way job the same way, on its own channel.
    start_nash_multiway(app, [](const NashMultiwayJob& job, const NashStop&) {
        NashMultiwayResult r;
        r.callers = job.callers;
        r.calling_sets.resize(job.callers.size());
        for (const HandClass& c : grid_classes()) {
            r.push_set.emplace(c, c == cls("AA"));
            for (auto& set : r.calling_sets) set.emplace(c, false);
        }
        r.iterations = 8;
        return r;
    });
    EXPECT_TRUE(app.nash_multiway_busy);
    wait_until_answered(app, poll_nash_multiway);
    ASSERT_TRUE(app.nash_multiway_result);
    EXPECT_EQ(app.nash_multiway_result->callers, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(multiway_summary_line(0, *app.nash_multiway_result), "Hero (J1) jam : 1/169   ·   8 itérations");
    EXPECT_EQ(multiway_jam_title(0), "Hero (J1) — Range de JAM");
    EXPECT_EQ(multiway_call_title(2, app.nash_multiway_result->calling_sets[1]),
              "J3 — Range de CALL (face au jam) · 0/169");
    EXPECT_FALSE(app.status_line.text);
}

TEST(NashJobs, AFaultOrARefusedThreadClearsTheBusyFlagAndSaysSo) {
    FaultRecorder faults;
    const StatusLine fault_line{std::string(kNashFaultText), Rgba{255, 128, 128, 255}};
    AppState app = opened();
    app.icm_calc.player_stacks = {"3000", "2000", "1000"};
    app.nash_headsup_result = fake_headsup(7);
    start_nash_headsup(app, [](const NashHeadsUpJob&, const NashStop&) -> NashHeadsUpResult {
        fault("panne injectée");
    });
    wait_until_answered(app, poll_nash_headsup);
    EXPECT_FALSE(app.nash_headsup_busy);
    EXPECT_EQ(app.status_line, fault_line);
    EXPECT_EQ(app.nash_headsup_result->iterations, 7u);  // the last good result stays

    // An exception that is not a fault is logged as one.
    app.status_line = {};
    start_nash_multiway(app, [](const NashMultiwayJob&, const NashStop&) -> NashMultiwayResult {
        throw std::runtime_error("plus de mémoire");
    });
    wait_until_answered(app, poll_nash_multiway);
    EXPECT_FALSE(app.nash_multiway_busy);
    EXPECT_EQ(app.status_line, fault_line);
    const auto logged = faults.messages();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], "panne injectée");
    EXPECT_EQ(logged[1], "exception dans le calcul Nash : plus de mémoire");

    // A channel closed without a message counts as a failure too.
    auto [tx, rx] = make_channel<NashHeadsUpMessage>();
    { auto gone = std::move(tx); }
    app.nash_headsup_receiver.emplace(std::move(rx));
    app.nash_headsup_busy = true;
    app.status_line = {};
    EXPECT_FALSE(poll_nash_headsup(app));
    EXPECT_FALSE(app.nash_headsup_busy);
    EXPECT_EQ(app.status_line, fault_line);

    // No thread to run on: answered at once, and logged.
    {
        RefusedThreads refused;
        if (!RefusedThreads::effective()) GTEST_SKIP() << "new threads cannot be refused here";
        app.status_line = {};
        start_nash_headsup(app, [](const NashHeadsUpJob&, const NashStop&) { return fake_headsup(1); });
    }
    EXPECT_TRUE(app.nash_headsup_busy);
    EXPECT_FALSE(poll_nash_headsup(app));
    EXPECT_FALSE(app.nash_headsup_busy);
    EXPECT_EQ(app.status_line, fault_line);
    EXPECT_EQ(faults.messages().size(), 3u);
}

TEST(NashJobs, AnAbandonedJobStops) {
    // A new start, or the end of the program, drops the receiver: the job
    // sees it at its next check and its thread ends.
    std::atomic<bool> saw_stop{false};
    {
        AppState app = opened();
        start_nash_headsup(app, [&](const NashHeadsUpJob&, const NashStop& stop) {
            while (!stop()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            saw_stop = true;
            return fake_headsup(3);
        });
        EXPECT_TRUE(app.nash_headsup_busy);
    }
    EXPECT_TRUE(wait_for_job_threads(std::chrono::seconds(30)));
    EXPECT_TRUE(saw_stop);
}

// What both real jobs did when the program ended under them.
struct RealJobsEnd {
    bool headsup_busy = false;
    bool multiway_busy = false;
    std::uint64_t multiway_checks_before_end = 0;
    bool threads_ended = false;
    std::uint64_t went_on_after_end = 0;
    bool multiway_returned = false;
    bool multiway_converged = false;
    std::uint64_t multiway_iterations = 0;
    bool headsup_returned = false;
    bool headsup_converged = false;
    std::uint64_t headsup_checks = 0;
    std::uint64_t headsup_iterations = 0;
    std::size_t headsup_classes = 0;
};

std::string real_jobs_end_line(const RealJobsEnd& e) {
    return fmt::format(
        "busy {:d}/{:d}, multi-way asked {} before the end; then threads ended {:d}, checks that went on {}; "
        "multi-way returned {:d}, converged {:d}, iterations {}; heads-up returned {:d}, converged {:d}, "
        "asked {}, iterations {}, classes {}.",
        e.headsup_busy, e.multiway_busy, e.multiway_checks_before_end, e.threads_ended, e.went_on_after_end,
        e.multiway_returned, e.multiway_converged, e.multiway_iterations, e.headsup_returned, e.headsup_converged,
        e.headsup_checks, e.headsup_iterations, e.headsup_classes);
}

// Both jobs started, no check after the program's end let a job go on, the
// multi-way play ended unfinished (a finished play runs at least five
// iterations) and so did the heads-up one; `headsup_end` says how the
// heads-up job was asked and where it ended. POSIX extended syntax, as the
// death tests match.
std::string real_jobs_end_pattern(std::string_view headsup_end) {
    return fmt::format(
        "busy 1/1, multi-way asked [1-9][0-9]* before the end; then threads ended 1, checks that went on 0; "
        "multi-way returned 1, converged 0, iterations [0-4]; heads-up returned 1, converged 0, {}\\.",
        headsup_end);
}

// Both equilibria started for real on a full table (the ten-player play runs
// for most of a minute when nothing stops it), each body watched: every check
// it makes, and what each play returns. Then the state goes away as it does
// when the window closes. The heads-up job starts its work only then, on
// stacks whose play never meets its target (20,000 iterations when nothing
// stops it): its first check must end it.
RealJobsEnd end_the_program_under_real_jobs() {
    struct Watch {
        std::atomic<bool> ended{false};
        std::atomic<std::uint64_t> multiway_checks{0};
        std::atomic<std::uint64_t> went_on_after_end{0};
        std::atomic<bool> multiway_returned{false};
        std::atomic<bool> multiway_converged{false};
        std::atomic<std::uint64_t> multiway_iterations{0};
        std::atomic<std::uint64_t> headsup_checks{0};
        std::atomic<bool> headsup_returned{false};
        std::atomic<bool> headsup_converged{false};
        std::atomic<std::uint64_t> headsup_iterations{0};
        std::atomic<std::size_t> headsup_classes{0};
    };
    // Shared with the jobs: it outlives a job that never stops.
    const auto watch = std::make_shared<Watch>();
    auto watched = [watch](const NashStop& stop, std::atomic<std::uint64_t>* checks) {
        return NashStop([watch, &stop, checks] {
            if (checks) ++*checks;
            const bool ended = watch->ended.load();
            const bool stopped = stop && stop();
            if (ended && !stopped) ++watch->went_on_after_end;
            return stopped;
        });
    };
    RealJobsEnd e;
    auto app = std::make_unique<AppState>(opened());
    app->icm_calc.player_stacks.assign(kIcmCalculatorMaxPlayers, "3000");
    start_nash_headsup(*app, [watch, watched](const NashHeadsUpJob& job, const NashStop& stop) {
        // The bound only turns a hang into a failure.
        for (int i = 0; i < 120'000 && !watch->ended; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        NashHeadsUpJob endless = job;
        endless.sb_stack = endless.bb_stack = std::numeric_limits<double>::infinity();
        NashHeadsUpResult r = run_nash_headsup_job(endless, watched(stop, &watch->headsup_checks));
        watch->headsup_iterations = r.iterations;
        watch->headsup_converged = r.converged;
        watch->headsup_classes = r.sb_jam.size();
        watch->headsup_returned = true;
        return r;
    });
    start_nash_multiway(*app, [watch, watched](const NashMultiwayJob& job, const NashStop& stop) {
        NashMultiwayResult r = run_nash_multiway_job(job, watched(stop, &watch->multiway_checks));
        watch->multiway_iterations = r.iterations;
        watch->multiway_converged = r.converged;
        watch->multiway_returned = true;
        return r;
    });
    e.headsup_busy = app->nash_headsup_busy;
    e.multiway_busy = app->nash_multiway_busy;
    // The play is under way (the bound only turns a hang into a failure).
    for (int i = 0; i < 60'000 && watch->multiway_checks == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    e.multiway_checks_before_end = watch->multiway_checks;

    app.reset();
    watch->ended = true;
    e.threads_ended = wait_for_job_threads(std::chrono::seconds(120));
    e.went_on_after_end = watch->went_on_after_end;
    e.multiway_returned = watch->multiway_returned;
    e.multiway_converged = watch->multiway_converged;
    e.multiway_iterations = watch->multiway_iterations;
    e.headsup_returned = watch->headsup_returned;
    e.headsup_converged = watch->headsup_converged;
    e.headsup_checks = watch->headsup_checks;
    e.headsup_iterations = watch->headsup_iterations;
    e.headsup_classes = watch->headsup_classes;
    return e;
}

// The heads-up job's first check comes in the build of the process-wide
// equity table when no caller has built it yet, in the play otherwise: both
// are run, whatever ran before in this process.
TEST(NashJobs, RealJobsStopWhenTheProgramEndsBeforeOrAfterTheEquityTableIsBuilt) {
    // A fresh process (this test run again from its start, so before the
    // table below): stopped in the table's build, no play at all.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "%s\n", real_jobs_end_line(end_the_program_under_real_jobs()).c_str());
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), real_jobs_end_pattern("asked [1-9][0-9]*, iterations 0, classes 0"));

    // The table built: stopped at the play's first check, the 256th iteration.
    ASSERT_NE(headsup_equity_table(), nullptr);
    const std::string line = real_jobs_end_line(end_the_program_under_real_jobs());
    const std::regex pattern(real_jobs_end_pattern("asked 1, iterations 256, classes 169"), std::regex::extended);
    EXPECT_TRUE(std::regex_search(line, pattern)) << line;
}

// ---- The frame --------------------------------------------------------------------

// A frame with empty panels and the calculator's window only (no other
// window is open), recording the repaints asked.
struct RecordingHost {
    std::vector<std::chrono::milliseconds> repaints;
    std::function<void(AppState&)> icm_window = [](AppState&) {};
    FrameHost host() {
        FrameHost h;
        h.now = [] { return FrameClock::now(); };
        h.request_repaint_after = [this](std::chrono::milliseconds ms) { repaints.push_back(ms); };
        h.keyboard_focused = [] { return false; };
        h.consume_key = [](ShortcutKey) { return false; };
        h.header_panel = h.spot_bar_panel = h.central_panel = [](AppState&) {};
        h.icm_window = [this](AppState& a) { icm_window(a); };
        return h;
    }
};

TEST(NashJobs, TheFramePollsAndRepaintsEvery80MsWhileAJobRuns) {
    AppState app = opened();
    app.auto_solve = false;
    app.icm_calc.player_stacks = {"3000", "2000", "1000"};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    RecordingHost rec;
    const auto eighty = std::chrono::milliseconds(80);
    // The window starts both jobs in its frame: repainted from then on.
    rec.icm_window = [&](AppState& a) {
        start_nash_headsup(a, [released](const NashHeadsUpJob&, const NashStop&) {
            released.wait();
            return fake_headsup(5);
        });
        start_nash_multiway(a, [released](const NashMultiwayJob&, const NashStop&) {
            released.wait();
            return NashMultiwayResult{};
        });
    };
    run_frame(app, rec.host());
    EXPECT_EQ(rec.repaints, std::vector<std::chrono::milliseconds>{eighty});

    rec.icm_window = [](AppState&) {};
    app.icm_open = false;
    rec.repaints.clear();
    run_frame(app, rec.host());  // both pending
    EXPECT_EQ(rec.repaints, (std::vector<std::chrono::milliseconds>{eighty, eighty, eighty}));

    release.set_value();
    EXPECT_TRUE(wait_for_job_threads(std::chrono::seconds(30)));
    rec.repaints.clear();
    run_frame(app, rec.host());
    EXPECT_TRUE(rec.repaints.empty());
    EXPECT_FALSE(app.nash_headsup_busy);
    EXPECT_FALSE(app.nash_multiway_busy);
    EXPECT_EQ(app.nash_headsup_result->iterations, 5u);
    EXPECT_TRUE(app.nash_multiway_result);
}

}  // namespace
}  // namespace kestavo
