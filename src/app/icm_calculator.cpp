/*
 * Runs the ICM calculator window's logic without drawing it. Typed fields are read into bounded
 * numbers, then turned into the equity table, Jam vs Fold and the push chart through icm_equities.
 * jam_outcomes prices the four outcomes of a jam once. jam_value_of mixes them with a call
 * probability and an equity, both for the single Jam vs Fold figure and for each of the 169 chart
 * classes. A Nash start builds a job from the inputs, drops any previous receiver and launches a
 * thread. The frame must then poll until the poll returns false, which clears the busy flag and
 * the receiver.
 */
#include "app/icm_calculator.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include <fmt/format.h>

#include "app/app_state.h"
#include "core/fault.h"
#include "core/number.h"
#include "core/text.h"
#include "engine/equity.h"
#include "engine/icm.h"
#include "engine/range.h"

namespace kestavo {

namespace {

constexpr Rgba kIcmRefusalColour = kStatusIcmColour;  // bad_red

// The defaults the first opening puts into empty fields.
constexpr std::string_view kDefaultPayouts = "50,30,20";
constexpr std::string_view kDefaultDeadMoney = "1500";
constexpr std::string_view kDefaultCallRange = "22+,A2s+,A9o+,KTs+,KQo,QJs";
constexpr std::string_view kDefaultSbBlind = "0.5";
constexpr std::string_view kDefaultBbBlind = "1";
constexpr double kDefaultCallProbability = 0.4;
constexpr double kDefaultCalledEquity = 0.45;
constexpr std::string_view kAddedPlayerStack = "1000";

// The stack texts of the seats still in the hand, in seat order (never more
// than the calculator holds).
std::vector<std::string> seats_in_play(const std::vector<Seat>& seats) {
    std::vector<std::string> out;
    for (const Seat& s : seats) {
        // Folded seats are skipped before the cap is checked, so only seats still in the hand
        // count toward the ten.
        if (s.role == SeatRole::Folded) continue;
        if (out.size() == kIcmCalculatorMaxPlayers) break;
        out.push_back(s.stack);
    }
    return out;
}

// An index past the list reads as 0 chips, so the default jam amount and its hint stay defined for
// stale indices.
double stack_or_zero(std::span<const double> stacks, std::size_t i) { return i < stacks.size() ? stacks[i] : 0.0; }

double icm_of(std::span<const double> stacks, std::span<const double> payouts, std::size_t player) {
    const std::vector<double> values = icm_equities(stacks, payouts);
    // A player index beyond the returned values gives 0 rather than reading out of range.
    return player < values.size() ? values[player] : 0.0;
}

// The hero's prize values of the jam's outcomes, shared by Jam vs Fold and
// the push chart: folding (the opponent takes the dead money), nobody
// calling, called and winning, called and losing.
struct JamOutcomes {
    double fold = 0;
    double steal = 0;
    double win = 0;
    double lose = 0;
    double at_risk = 0;  // a
};

JamOutcomes jam_outcomes(std::span<const double> stacks, std::span<const double> payouts, std::size_t h,
                         std::size_t v, double dead_money, double jam) {
    // Example: stacks 5000 and 3000, dead money 1500, jam 4000 gives a = 3000. On a win the hero
    // has 9500 and the opponent 0. On a loss the hero has 2000 and the opponent 7500.
    JamOutcomes o;
    // Nobody puts in more than they hold, and a jam is never negative.
    o.at_risk = std::fmin(std::fmin(stacks[h], stacks[v]), std::fmax(jam, 0.0));
    const double a = o.at_risk;
    std::vector<double> s(stacks.begin(), stacks.end());
    // Fold: the hero gives up and the opponent collects the dead money. No other stack moves.
    s[v] = stacks[v] + dead_money;
    o.fold = icm_of(s, payouts, h);
    // Steal starts again from the original stacks. Win and lose then overwrite both h and v each
    // time, so the earlier edits cannot leak into them.
    s = {stacks.begin(), stacks.end()};
    s[h] = stacks[h] + dead_money;
    o.steal = icm_of(s, payouts, h);
    s[h] = stacks[h] + dead_money + a;
    // Floored at 0 so that a stack never goes negative.
    s[v] = std::fmax(stacks[v] - a, 0.0);
    o.win = icm_of(s, payouts, h);
    s[h] = std::fmax(stacks[h] - a, 0.0);
    s[v] = stacks[v] + dead_money + a;
    o.lose = icm_of(s, payouts, h);
    return o;
}

double jam_value_of(const JamOutcomes& o, double p, double e) {
    // Example: P = 0.4 and E = 0.45 weight steal by 0.6, win by 0.18 and lose by 0.22.
    return (1.0 - p) * o.steal + p * e * o.win + p * (1.0 - e) * o.lose;
}

std::string count_over_169(std::size_t n) { return fmt::format("{}/169", n); }

}  // namespace

// ---- Reading ----------------------------------------------------------------

std::optional<double> read_icm_number(std::string_view text) {
    // The text is trimmed before parsing, so surrounding spaces still read.
    const std::optional<double> v = parse_f64(trim(text));
    // The negated test also turns NaN away.
    if (!v || !(std::fabs(*v) <= kIcmAmountLimit)) return std::nullopt;
    return v;
}

namespace {

// Reads the amounts of one list (stacks, payouts) in order: an amount that
// would take the list's total beyond the limit does not read.
class BoundedTotal {
public:
    std::optional<double> read(std::string_view text) {
        const std::optional<double> v = read_icm_number(text);
        // Magnitudes are summed, so negative amounts also count toward the limit. A refused amount
        // leaves the total unchanged, so with amounts of 9e11, 2e11 and 5e10 the second is refused
        // and the third still reads.
        if (!v || total_ + std::fabs(*v) > kIcmAmountLimit) return std::nullopt;
        total_ += std::fabs(*v);
        return v;
    }

private:
    double total_ = 0;
};

}  // namespace

std::vector<double> read_icm_stacks(std::span<const std::string> texts) {
    std::vector<double> out;
    out.reserve(texts.size());
    BoundedTotal total;
    // An unread stack becomes 0 but keeps its place, so indices stay aligned with the players.
    for (const std::string& t : texts) out.push_back(total.read(t).value_or(0.0));
    return out;
}

std::vector<double> read_icm_payouts(std::string_view text) {
    std::vector<double> out;
    BoundedTotal total;
    for (std::string_view piece : split(text, U',')) {
        // Unread pieces are dropped rather than zeroed, so later places move up: "50,,20" reads as
        // {50, 20}.
        if (const auto v = total.read(piece)) out.push_back(*v);
    }
    return out;
}

double icm_prize_pool(std::span<const double> payouts) {
    double sum = 0;
    // A plain sum can overflow to infinity, which icm_pool_is_positive then turns away.
    for (double p : payouts) sum += p;
    return sum;
}

bool icm_pool_is_positive(double pool) { return pool > 0 && std::isfinite(pool); }

std::optional<std::vector<double>> icm_table_equities(std::span<const double> stacks,
                                                      std::span<const double> payouts) {
    // Stacks that are all zero or negative give no table, just as a pool that is not positive
    // does.
    const bool some_chips = std::any_of(stacks.begin(), stacks.end(), [](double s) { return s > 0; });
    if (!some_chips || !icm_pool_is_positive(icm_prize_pool(payouts))) return std::nullopt;
    return icm_equities(stacks, payouts);
}

std::string icm_equity_text(double equity) { return format_fixed(equity, 2); }

std::string icm_pool_share_text(double equity, double pool) {
    // Example: equity 30 from a pool of 100 gives "30.0%".
    const double share = icm_pool_is_positive(pool) ? equity / pool * 100.0 : 0.0;
    return format_fixed(share, 1) + "%";
}

std::string icm_totals_line(double total_equity, double pool) {
    return fmt::format("Total équité : {}   ·   Prizepool : {}", format_fixed(total_equity, 2), format_fixed(pool, 2));
}

// ---- Opening and requests -------------------------------------------------------

void prefill_icm_inputs(AppState& app) {
    IcmCalculatorState& c = app.icm_calc;
    // Stacks are filled only when the list is empty, so a list the user has edited survives
    // reopening.
    if (c.player_stacks.empty()) {
        std::vector<std::string> in_play = seats_in_play(app.spot.seats);
        // Fewer than two seats in play cannot make a game, so the three default stacks are used
        // instead.
        if (in_play.size() >= 2) {
            c.player_stacks = std::move(in_play);
        } else {
            c.player_stacks = {"5000", "3000", "2000"};
        }
    }
    auto fill = [](std::string& field, std::string_view value) {
        // A field holding only spaces counts as empty and is overwritten.
        if (trim(field).empty()) field = std::string(value);
    };
    fill(c.payouts, kDefaultPayouts);
    fill(c.dead_money, kDefaultDeadMoney);
    fill(c.villain_call_range, kDefaultCallRange);
    fill(c.sb_blind, kDefaultSbBlind);
    fill(c.bb_blind, kDefaultBbBlind);
    // A NaN is not <= 0, so it is kept here. jam_vs_fold_of later takes it into 0..1.
    if (c.villain_call_probability <= 0) c.villain_call_probability = kDefaultCallProbability;
    if (c.called_equity <= 0) c.called_equity = kDefaultCalledEquity;
    if (c.villain_index == c.hero_index) {
        const std::size_t n = c.player_stacks.size();
        // Example: hero 0 with three players moves the opponent to 1. The min keeps the index on
        // the list.
        c.villain_index = std::min(c.hero_index + 1, n - 1);
    }
    app.icm_open = true;
}

bool icm_can_add_player(std::size_t players) { return players < kIcmCalculatorMaxPlayers; }
bool icm_can_remove_player(std::size_t players) { return players > 2; }

bool apply_icm_requests(AppState& app, const IcmRequests& requests) {
    IcmCalculatorState& c = app.icm_calc;
    // Each check sees the count at that moment, so an allowed add and a remove in the same frame
    // cancel out.
    if (requests.add_player && icm_can_add_player(c.player_stacks.size())) {
        c.player_stacks.emplace_back(kAddedPlayerStack);
    }
    if (requests.remove_player && icm_can_remove_player(c.player_stacks.size())) c.player_stacks.pop_back();
    if (requests.stacks_from_seats) {
        std::vector<std::string> in_play = seats_in_play(app.spot.seats);
        // Fewer than two seats in play leaves the list as it is.
        if (in_play.size() >= 2) c.player_stacks = std::move(in_play);
    }
    bool repaint = false;
    if (requests.generate_push_chart) {
        compute_icm_push_chart(app);
        // Only a new chart asks for an immediate repaint. The Nash results arrive later through
        // the polls.
        repaint = true;
    }
    if (requests.start_headsup) start_nash_headsup(app);
    if (requests.start_multiway) start_nash_multiway(app);
    return repaint;
}

// ---- Jam vs Fold --------------------------------------------------------------

std::optional<JamVsFold> evaluate_jam_vs_fold(std::span<const double> stacks, std::span<const double> payouts,
                                              std::size_t hero, std::size_t villain, double dead_money, double jam,
                                              double call_probability, double equity) {
    // The indices are checked here because jam_outcomes indexes the stacks without checking.
    if (hero == villain || hero >= stacks.size() || villain >= stacks.size()) return std::nullopt;
    const JamOutcomes o = jam_outcomes(stacks, payouts, hero, villain, dead_money, jam);
    const double p = call_probability, e = equity, a = o.at_risk, d = dead_money;
    JamVsFold r;
    r.fold_value = o.fold;
    r.jam_value = jam_value_of(o, p, e);
    r.delta = r.jam_value - r.fold_value;
    // Chip EV ignores the payouts. Example: P = 0.4, E = 0.45, d = 1500, a = 3000 gives 0.4·(2025
    // − 1650) + 0.6·1500 = +1050.
    r.chip_ev = p * (e * (d + a) - (1.0 - e) * a) + (1.0 - p) * d;
    return r;
}

double icm_jam_amount(std::string_view text, std::span<const double> stacks, std::size_t hero, std::size_t villain) {
    // A typed amount is taken even beyond both stacks, because jam_outcomes caps what is at risk.
    if (const auto j = read_icm_number(text)) return *j;
    return std::fmin(stack_or_zero(stacks, hero), stack_or_zero(stacks, villain));
}

std::string icm_jam_hint(std::span<const double> stacks, std::size_t hero, std::size_t villain) {
    return format_fixed(std::fmin(stack_or_zero(stacks, hero), stack_or_zero(stacks, villain)), 0);
}

void clamp_hero_villain(IcmCalculatorState& calc, std::size_t players) {
    // With no players, n - 1 would wrap around, so nothing is clamped.
    if (players == 0) return;
    calc.hero_index = std::min(calc.hero_index, players - 1);
    calc.villain_index = std::min(calc.villain_index, players - 1);
}

// A NaN compares false and so counts as a fold.
bool jam_is_plus_ev(double delta) { return delta >= 0; }

// Positive chips while prize money is negative: the ICM cost of the risk outweighs the chip gain.
bool jam_shows_risk_premium(const JamVsFold& r) { return r.delta < 0 && r.chip_ev > 0; }

JamVsFoldTexts jam_vs_fold_texts(const JamVsFold& r) {
    return {format_fixed(r.jam_value, 2), format_fixed(r.fold_value, 2), format_fixed(r.delta, 2, true),
            format_fixed(r.chip_ev, 0, true)};
}

std::optional<JamVsFold> jam_vs_fold_of(const IcmCalculatorState& calc) {
    const std::vector<double> stacks = read_icm_stacks(calc.player_stacks);
    const std::size_t n = stacks.size();
    if (n < 2) return std::nullopt;
    // Clamped copies only: the stored indices are left as they are.
    const std::size_t h = std::min(calc.hero_index, n - 1), v = std::min(calc.villain_index, n - 1);
    const std::vector<double> payouts = read_icm_payouts(calc.payouts);
    const double d = read_icm_number(calc.dead_money).value_or(0.0);
    const double j = icm_jam_amount(calc.jam_amount, stacks, h, v);
    // A slider takes a typed value too (Ctrl+click), which need not be a
    // probability at all.
    const auto unit = [](double x) { return std::fmin(std::fmax(x, 0.0), 1.0); };
    return evaluate_jam_vs_fold(stacks, payouts, h, v, d, j, unit(calc.villain_call_probability),
                                unit(calc.called_equity));
}

// ---- ICM push chart -----------------------------------------------------------

std::expected<PushChartDetails, PushChartRefusal> icm_push_chart_details(const IcmCalculatorState& calc) {
    const std::vector<double> stacks = read_icm_stacks(calc.player_stacks);
    const std::vector<double> payouts = read_icm_payouts(calc.payouts);
    const std::size_t n = stacks.size();
    // Refusals are checked in a fixed order: no game, then same player, then a bad range.
    if (n < 2 || !icm_pool_is_positive(icm_prize_pool(payouts))) return std::unexpected(PushChartRefusal::NoGame);
    const std::size_t h = std::min(calc.hero_index, n - 1), v = std::min(calc.villain_index, n - 1);
    if (h == v) return std::unexpected(PushChartRefusal::SamePlayer);
    const auto range = parse_range(calc.villain_call_range);
    if (!range) return std::unexpected(PushChartRefusal::BadRange);

    const double d = read_icm_number(calc.dead_money).value_or(0.0);
    const double j = icm_jam_amount(calc.jam_amount, stacks, h, v);
    // Only the call probability and the equity change from class to class.
    const JamOutcomes o = jam_outcomes(stacks, payouts, h, v, d, j);
    PushChartDetails out;
    out.fold_value = o.fold;
    const auto classes = grid_classes();
    const RangeWeights& calls = *range;
    // A one-opponent view of the parsed range. It borrows `range`, which lives until the function
    // returns.
    const std::span<const RangeWeights> opponents(&calls, 1);
    for (std::size_t i = 0; i < kClassCount; ++i) {
        // One combo stands for the whole class, so the card removal and the equity are those of
        // that combo.
        const Hand hand = class_representative(classes[i]);
        const std::uint64_t mask = combo_mask(hand);
        double w = 0;
        for_each_combo([&](ComboIndex ci, Hand other) {
            // Only call-range combos that share no card with the hand add their weight, so the
            // hand's own blockers lower the call share.
            if (calls[ci] > 0.0f && !(combo_mask(other) & mask)) w += static_cast<double>(calls[ci]);
        });
        PushChartClass& c = out.classes[i];
        // Example: 300 weight-1 combos clear of the hand give 300 / 1225 ≈ 0.245. The clamp keeps
        // larger weights within a probability.
        c.call_share = std::clamp(w / kCombosBesideAHand, 0.0, 1.0);
        // The fixed sample count and seed give the same chart for the same inputs. The board is
        // empty, and no valid sample gives an equity of 0.
        const MonteCarloEquity mc = monte_carlo_equity({}, hand, opponents, kPushChartSamples, kPushChartSeed);
        c.equity = mc.valid > 0 ? mc.equity : 0.0;
        c.jam_value = jam_value_of(o, c.call_share, c.equity);
        c.jam = c.jam_value >= o.fold;  // a NaN folds
    }
    return out;
}

void compute_icm_push_chart(AppState& app) {
    const auto details = icm_push_chart_details(app.icm_calc);
    if (!details) {
        // Every refusal clears the old chart, but only a bad range is shown on the status line.
        // The others stay silent.
        app.icm_calc.push_chart.reset();
        if (details.error() == PushChartRefusal::BadRange) {
            app.status_line = StatusLine{std::string(kPushChartRangeRefusal), kIcmRefusalColour};
        }
        return;
    }
    std::unordered_map<HandClass, bool> chart;
    const auto classes = grid_classes();
    // Keyed by class, with grid order used only to pair each class with its details.
    for (std::size_t i = 0; i < kClassCount; ++i) chart.emplace(classes[i], details->classes[i].jam);
    app.icm_calc.push_chart = std::move(chart);
}

std::size_t count_true(const std::unordered_map<HandClass, bool>& set) {
    return static_cast<std::size_t>(std::count_if(set.begin(), set.end(), [](const auto& kv) { return kv.second; }));
}

std::string push_chart_count_line(const std::unordered_map<HandClass, bool>& chart) {
    const std::size_t n = count_true(chart);
    // The share is a single-precision number, as the count line always was.
    const float share = static_cast<float>(n) / 169.0f * 100.0f;
    // Example: 42 classes give 42 / 169 · 100 ≈ 24.85, shown as "25".
    return fmt::format("{} / 169 classes jammées ({}% de l'éventail)", n, format_fixed(static_cast<double>(share), 0));
}

// ---- Nash jobs -----------------------------------------------------------------

NashHeadsUpResult run_nash_headsup_job(const NashHeadsUpJob& job, const NashStop& stop) {
    return solve_nash_headsup(job.sb_stack, job.bb_stack, job.sb_blind, job.bb_blind, job.payouts, stop);
}

NashMultiwayResult run_nash_multiway_job(const NashMultiwayJob& job, const NashStop& stop) {
    return solve_pushfold_multiway(job.stacks, job.pusher, job.callers, job.dead_money, job.payouts, stop);
}

namespace {

template <class Result, class Job, class Solve>
Receiver<std::expected<Result, std::string>> launch_nash_job(Job job, Solve solve) {
    using Message = std::expected<Result, std::string>;
    // Both fallbacks answer with the same kNashFaultText, so the poll sees one failure text
    // however the job went wrong.
    auto failed = [](const std::string&) { return Message(std::unexpect, std::string(kNashFaultText)); };
    auto no_thread = [](const std::string& reason) {
        // The message promises a crash record: write one for the refusal too.
        try {
            // Anything thrown while the record is written is swallowed, so the refusal still
            // produces its message.
            fault(fmt::format("Nash : le système refuse de créer un thread ({})", reason));
        } catch (...) {
        }
        return Message(std::unexpect, std::string(kNashFaultText));
    };
    return spawn_job<Message>(
        [job = std::move(job), solve = std::move(solve)](const Sender<Message>& self) -> Message {
            try {
                // Abandoned once the window's next start or the program's
                // end drops the receiver.
                return Message(solve(job, [&self] { return self.abandoned(); }));
            } catch (const Fault&) {
                throw;  // already in the crash log
            } catch (const std::exception& e) {
                fault(fmt::format("exception dans le calcul Nash : {}", e.what()));
            } catch (...) {
                fault("exception inconnue dans le calcul Nash");
            }
        },
        failed, no_thread);
}

}  // namespace

Receiver<NashHeadsUpMessage> launch_nash_headsup_job(NashHeadsUpJob job, NashHeadsUpSolve solve) {
    return launch_nash_job<NashHeadsUpResult>(std::move(job), std::move(solve));
}

Receiver<NashMultiwayMessage> launch_nash_multiway_job(NashMultiwayJob job, NashMultiwaySolve solve) {
    return launch_nash_job<NashMultiwayResult>(std::move(job), std::move(solve));
}

std::expected<NashHeadsUpJob, std::optional<std::string>> nash_headsup_job_of(const IcmCalculatorState& calc) {
    const std::vector<double> stacks = read_icm_stacks(calc.player_stacks);
    const std::size_t n = stacks.size();
    // One player or none gives no job and no status text.
    if (n <= 1) return std::unexpected(std::nullopt);
    const std::size_t h = std::min(calc.hero_index, n - 1), v = std::min(calc.villain_index, n - 1);
    // Same player is the one refusal with a text of its own. It is checked before the pool, so it
    // shows even without prizes.
    if (h == v) return std::unexpected(std::string(kNashHeadsUpRefusal));
    NashHeadsUpJob job;
    job.payouts = read_icm_payouts(calc.payouts);
    if (!icm_pool_is_positive(icm_prize_pool(job.payouts))) return std::unexpected(std::nullopt);
    // The hero is the small blind and the opponent the big blind.
    job.sb_stack = stacks[h];
    job.bb_stack = stacks[v];
    // Blinds that do not read fall back to 0.5 and 1.
    job.sb_blind = read_icm_number(calc.sb_blind).value_or(0.5);
    job.bb_blind = read_icm_number(calc.bb_blind).value_or(1.0);
    return job;
}

// resize keeps the existing flags, ticks new entries and drops the surplus.
void sync_caller_flags(std::vector<bool>& flags, std::size_t players) { flags.resize(players, true); }

std::vector<std::size_t> ticked_callers(const IcmCalculatorState& calc, std::size_t players) {
    std::vector<std::size_t> callers;
    if (players == 0) return callers;
    // The pusher is left out even when its flag is ticked.
    const std::size_t pusher = std::min(calc.hero_index, players - 1);
    // Bounded by both counts, although the multi-way start syncs the flags to n first.
    for (std::size_t i = 0; i < players && i < calc.caller_flags.size(); ++i) {
        if (i != pusher && calc.caller_flags[i]) callers.push_back(i);
    }
    return callers;
}

std::expected<NashMultiwayJob, std::optional<std::string>> nash_multiway_job_of(IcmCalculatorState& calc) {
    NashMultiwayJob job;
    job.stacks = read_icm_stacks(calc.player_stacks);
    const std::size_t n = job.stacks.size();
    if (n <= 1) return std::unexpected(std::nullopt);
    // The flags are synced here, which is why this takes the state by non-const reference.
    sync_caller_flags(calc.caller_flags, n);
    job.pusher = std::min(calc.hero_index, n - 1);
    job.callers = ticked_callers(calc, n);
    // Checked before the payouts are read.
    if (job.callers.empty()) return std::unexpected(std::string(kNashMultiwayRefusal));
    job.payouts = read_icm_payouts(calc.payouts);
    if (!icm_pool_is_positive(icm_prize_pool(job.payouts))) return std::unexpected(std::nullopt);
    job.dead_money = read_icm_number(calc.dead_money).value_or(0.0);
    return job;
}

void start_nash_headsup(AppState& app, NashHeadsUpSolve solve) {
    auto job = nash_headsup_job_of(app.icm_calc);
    if (!job) {
        // A refusal without a text, such as too few players or no pool, changes nothing visible.
        if (job.error()) app.status_line = StatusLine{*job.error(), kIcmRefusalColour};
        return;
    }
    // Dropped first, so that an older job stops at its next check.
    app.nash_headsup_receiver.reset();
    // The busy flag is set before the launch. Its poll clears it on any message or on a closed
    // channel.
    app.nash_headsup_busy = true;
    app.nash_headsup_receiver = launch_nash_headsup_job(std::move(*job), std::move(solve));
}

void start_nash_multiway(AppState& app, NashMultiwaySolve solve) {
    auto job = nash_multiway_job_of(app.icm_calc);
    if (!job) {
        if (job.error()) app.status_line = StatusLine{*job.error(), kIcmRefusalColour};
        return;
    }
    app.nash_multiway_receiver.reset();
    app.nash_multiway_busy = true;
    app.nash_multiway_receiver = launch_nash_multiway_job(std::move(*job), std::move(solve));
}

namespace {

// One poll of a Nash channel: the result is stored, a failure goes to the
// status line; either way the job is over.
template <class Message, class Result>
bool poll_nash(AppState& app, std::optional<Receiver<Message>>& receiver, bool& busy, std::optional<Result>& result) {
    // No receiver means no job is running, so nothing repaints.
    if (!receiver) return false;
    TryRecv<Message> got = receiver->try_recv();
    // Nothing yet: the job is still running and the frame should poll again.
    if (got.status == RecvStatus::Empty) return true;
    // A job always answers; a channel closed without a message means it died
    // on the way, and waiting on would leave the section busy for good.
    if (got.status == RecvStatus::Value && got.value->has_value()) {
        // First the optional message, then the expected that holds the result.
        result = std::move(**got.value);
    } else {
        app.status_line = StatusLine{std::string(kNashFaultText), kStatusErrorColour};
    }
    busy = false;
    // Dropping the receiver also closes the channel, so the next poll returns false at once.
    receiver.reset();
    return false;
}

}  // namespace

bool poll_nash_headsup(AppState& app) {
    return poll_nash(app, app.nash_headsup_receiver, app.nash_headsup_busy, app.nash_headsup_result);
}

bool poll_nash_multiway(AppState& app) {
    return poll_nash(app, app.nash_multiway_receiver, app.nash_multiway_busy, app.nash_multiway_result);
}

// ---- The Nash sections' texts ----------------------------------------------

std::string headsup_summary_line(const NashHeadsUpResult& r) {
    // Example: 40 SB jams, 25 BB calls and 500 iterations give "SB jam : 40/169   ·   BB call :
    // 25/169   ·   500 itérations".
    return fmt::format("SB jam : {}   ·   BB call : {}   ·   {} itérations", count_over_169(count_true(r.sb_jam)),
                       count_over_169(count_true(r.bb_call)), r.iterations);
}

std::string multiway_summary_line(std::size_t pusher, const NashMultiwayResult& r) {
    // Indices count from 0, but players are shown from J1.
    return fmt::format("Hero (J{}) jam : {}   ·   {} itérations", pusher + 1, count_over_169(count_true(r.push_set)),
                       r.iterations);
}

std::string multiway_jam_title(std::size_t pusher) { return fmt::format("Hero (J{}) — Range de JAM", pusher + 1); }

std::string multiway_call_title(std::size_t caller, const std::unordered_map<HandClass, bool>& set) {
    return fmt::format("J{} — Range de CALL (face au jam) · {}", caller + 1, count_over_169(count_true(set)));
}

}  // namespace kestavo
