// The ICM calculator without drawing: its inputs, how their texts read, the
// equity table, Jam vs Fold, the ICM push chart, what its buttons do, and
// the two Nash push/fold jobs with their polls.
//
// The window draws from these and reports its buttons as one-frame requests;
// everything that changes the calculator's state happens here.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/channel.h"
#include "engine/class.h"
#include "engine/nash_headsup.h"
#include "engine/pushfold.h"

namespace kestavo {

struct AppState;

// ---- State ----------------------------------------------------------------

// ICM's cost doubles with each player: the calculator holds at most ten.
inline constexpr std::size_t kIcmCalculatorMaxPlayers = 10;

struct IcmCalculatorState {
    std::vector<std::string> player_stacks;  // one text per player, chips as typed
    std::string payouts;                     // prizes separated by commas, first place first
    std::size_t hero_index = 0;              // the jammer; SB of the heads-up Nash, pusher of the multi-way one
    std::size_t villain_index = 0;           // the caller; BB of the heads-up Nash
    std::string dead_money;                  // chips already in the pot
    std::string jam_amount;                  // chips; the smaller stack when it does not read
    double villain_call_probability = 0;     // 0..1
    double called_equity = 0;                // 0..1
    std::string villain_call_range;
    std::optional<std::unordered_map<HandClass, bool>> push_chart;  // true = jam
    std::string sb_blind;
    std::string bb_blind;
    std::vector<bool> caller_flags;  // one per player, true = caller of the multi-way Nash
};

// ---- Reading ----------------------------------------------------------------

// The largest amount, chips or prize money, a field reads (in magnitude):
// far beyond any tournament's, yet small enough that every figure the
// window derives from the fields (sums, equities, chip expectations) stays a
// finite number of a few digits that fits its line.
inline constexpr double kIcmAmountLimit = 1e12;

// A number field: trimmed, decimal with '.' as the point, optional sign and
// exponent. Infinite and not-a-number values ("inf", "nan", "1e999") do not
// read, nor does a number beyond kIcmAmountLimit: no field of the window can
// feed the model a value it would turn into NaN, inf or a run-away figure.
std::optional<double> read_icm_number(std::string_view text);
// One number per player; a text that does not read counts as 0, and so does
// a stack that would take the players' total (in magnitude) beyond
// kIcmAmountLimit.
std::vector<double> read_icm_stacks(std::span<const std::string> texts);
// Split at every ',', pieces that do not read (empty ones too) skipped, and
// so are those that would take the total (in magnitude) beyond
// kIcmAmountLimit.
std::vector<double> read_icm_payouts(std::string_view text);
double icm_prize_pool(std::span<const double> payouts);
// The later sections and the Nash starts need a positive prize pool (and one
// that is a number: a sum that overflows counts as none).
bool icm_pool_is_positive(double pool);

// The equity table's values: icm_equities when some stack is above 0 and the
// prize pool is positive, otherwise none.
std::optional<std::vector<double>> icm_table_equities(std::span<const double> stacks, std::span<const double> payouts);

// "{:.2}" of the equity, "{:.1}%" of its share of the pool (0 without a
// positive pool), the totals line.
std::string icm_equity_text(double equity);
std::string icm_pool_share_text(double equity, double pool);
std::string icm_totals_line(double total_equity, double pool);

// ---- Opening and requests -------------------------------------------------------

// Fills what is empty: the players from the seats still in the hand (at
// least two, else 5000, 3000, 2000), the payouts, dead money, call range and
// blinds, the call probability and equity when at most 0, the opponent off
// the hero; then opens the window. Edited values are kept.
void prefill_icm_inputs(AppState& app);

// The window's buttons, for one frame.
struct IcmRequests {
    bool add_player = false;
    bool remove_player = false;
    bool stacks_from_seats = false;
    bool generate_push_chart = false;
    bool start_headsup = false;
    bool start_multiway = false;
};

bool icm_can_add_player(std::size_t players);
// At least two players stay.
bool icm_can_remove_player(std::size_t players);

// Carries the requests out in their fixed order: add ("1000"), remove the
// last, stacks from the seats in play, push chart, heads-up Nash, multi-way
// Nash. True when the window should be drawn again at once (a new chart).
bool apply_icm_requests(AppState& app, const IcmRequests& requests);

// ---- Jam vs Fold --------------------------------------------------------------

struct JamVsFold {
    double jam_value = 0;   // prize money
    double fold_value = 0;
    double delta = 0;       // jam - fold
    double chip_ev = 0;     // chips
};

// Hero h jams, opponent v calls with probability P and hero wins with
// equity E. Nobody risks more than they hold: a = min(S[h], S[v], max(J, 0)).
// None when h = v or either is not a player.
std::optional<JamVsFold> evaluate_jam_vs_fold(std::span<const double> stacks, std::span<const double> payouts,
                                              std::size_t hero, std::size_t villain, double dead_money, double jam,
                                              double call_probability, double equity);

// The jam amount field read, else min(S[h], S[v]).
double icm_jam_amount(std::string_view text, std::span<const double> stacks, std::size_t hero, std::size_t villain);
// The field's hint: "{:.0}" of min(S[h], S[v]).
std::string icm_jam_hint(std::span<const double> stacks, std::size_t hero, std::size_t villain);

// Both indices replaced by min(index, n - 1) (n >= 1).
void clamp_hero_villain(IcmCalculatorState& calc, std::size_t players);

// Δ ICM >= 0 (a NaN is a fold).
bool jam_is_plus_ev(double delta);
// Jam wins chips but loses prize money.
bool jam_shows_risk_premium(const JamVsFold& r);

// The four tiles' values: "{:.2}", "{:.2}", "{:+.2}" and "{:+.0}".
struct JamVsFoldTexts {
    std::string jam_value;
    std::string fold_value;
    std::string delta;
    std::string chip_ev;
};
JamVsFoldTexts jam_vs_fold_texts(const JamVsFold& r);

// The section's values from the calculator's texts (indices clamped here,
// not stored; the call probability and the equity taken into 0..1, a NaN as
// 0); none when h = v or with fewer than two players.
std::optional<JamVsFold> jam_vs_fold_of(const IcmCalculatorState& calc);

// ---- ICM push chart -----------------------------------------------------------

inline constexpr std::uint64_t kPushChartSamples = 1200;
inline constexpr std::uint64_t kPushChartSeed = 0x1C3F00D;

struct PushChartClass {
    double call_share = 0;  // P: the call range's combos left beside the hand / 1225
    double equity = 0;      // E: against the call range, 0 without a valid sample
    double jam_value = 0;
    bool jam = false;
};

enum class PushChartRefusal { NoGame, SamePlayer, BadRange };

// Every class (grid order) played through its lowest-index combo against
// the opponent's call range; the fold value is shared by all.
struct PushChartDetails {
    std::array<PushChartClass, kClassCount> classes{};
    double fold_value = 0;
};
std::expected<PushChartDetails, PushChartRefusal> icm_push_chart_details(const IcmCalculatorState& calc);

// Writes push_chart (none after a refusal; "Range de call invalide." in
// bad_red on the status line for a range that does not read).
void compute_icm_push_chart(AppState& app);

std::size_t count_true(const std::unordered_map<HandClass, bool>& set);
// "{} / 169 classes jammées ({:.0}% de l'éventail)".
std::string push_chart_count_line(const std::unordered_map<HandClass, bool>& chart);

// ---- Nash jobs -----------------------------------------------------------------

inline constexpr std::chrono::milliseconds kNashPollDelay{80};

inline constexpr std::string_view kNashHeadsUpRefusal = "Choisis Hero ≠ Adversaire pour le Nash.";
inline constexpr std::string_view kNashMultiwayRefusal = "Coche au moins un caller pour le Nash multi-way.";
inline constexpr std::string_view kPushChartRangeRefusal = "Range de call invalide.";
// What a job that died inside (or could not start) answers.
inline constexpr std::string_view kNashFaultText =
    "❌ Calcul Nash interrompu (erreur interne) : le détail est dans le journal de crash.";

// What the heads-up thread owns.
struct NashHeadsUpJob {
    std::vector<double> payouts;
    double sb_stack = 0;
    double bb_stack = 0;
    double sb_blind = 0.5;
    double bb_blind = 1.0;
};

// What the multi-way thread owns.
struct NashMultiwayJob {
    std::vector<double> stacks;
    std::vector<std::size_t> callers;  // ascending, the pusher excepted, at least one
    std::vector<double> payouts;
    std::size_t pusher = 0;
    double dead_money = 0;
};

// A result, or kNashFaultText.
using NashHeadsUpMessage = std::expected<NashHeadsUpResult, std::string>;
using NashMultiwayMessage = std::expected<NashMultiwayResult, std::string>;

using NashStop = std::function<bool()>;
using NashHeadsUpSolve = std::function<NashHeadsUpResult(const NashHeadsUpJob&, const NashStop&)>;
using NashMultiwaySolve = std::function<NashMultiwayResult(const NashMultiwayJob&, const NashStop&)>;

// The bodies: the equilibrium of the two stacks, or of the table.
NashHeadsUpResult run_nash_headsup_job(const NashHeadsUpJob& job, const NashStop& stop);
NashMultiwayResult run_nash_multiway_job(const NashMultiwayJob& job, const NashStop& stop);

// Each on a thread of its own that stops once its receiver is dropped. One
// message always arrives: the result, or kNashFaultText after a fault (the
// crash log has the detail) or when no thread could be started. `solve`
// replaces the body in tests.
Receiver<NashHeadsUpMessage> launch_nash_headsup_job(NashHeadsUpJob job, NashHeadsUpSolve solve = run_nash_headsup_job);
Receiver<NashMultiwayMessage> launch_nash_multiway_job(NashMultiwayJob job,
                                                      NashMultiwaySolve solve = run_nash_multiway_job);

// The job of the calculator's present inputs, or why none starts: an error
// text for the status line, or nothing at all (fewer than two players, no
// positive prize pool).
std::expected<NashHeadsUpJob, std::optional<std::string>> nash_headsup_job_of(const IcmCalculatorState& calc);
std::expected<NashMultiwayJob, std::optional<std::string>> nash_multiway_job_of(IcmCalculatorState& calc);

// The start requests: a refusal goes to the status line in bad_red;
// otherwise the job replaces the previous channel and its busy flag is set.
// `solve` replaces the body in tests.
void start_nash_headsup(AppState& app, NashHeadsUpSolve solve = run_nash_headsup_job);
void start_nash_multiway(AppState& app, NashMultiwaySolve solve = run_nash_multiway_job);

// caller_flags brought to n entries: new ones ticked, extra ones dropped.
void sync_caller_flags(std::vector<bool>& flags, std::size_t players);
// The pusher and callers of the multi-way section: min(hero, n - 1) and the
// ticked others, ascending.
std::vector<std::size_t> ticked_callers(const IcmCalculatorState& calc, std::size_t players);

// The frame's polls. A message becomes the result (or, for a failure, the
// status line in status_error), clears the busy flag and the receiver; a
// channel closed without a message counts as a failure. True while the job
// is still running: the frame repaints after kNashPollDelay.
bool poll_nash_headsup(AppState& app);
bool poll_nash_multiway(AppState& app);

// ---- The Nash sections' texts ----------------------------------------------

// "SB jam : {}/169   ·   BB call : {}/169   ·   {} itérations".
std::string headsup_summary_line(const NashHeadsUpResult& r);
// "Hero (J{}) jam : {}/169   ·   {} itérations", the pusher numbered from 1.
std::string multiway_summary_line(std::size_t pusher, const NashMultiwayResult& r);
// "Hero (J{}) — Range de JAM".
std::string multiway_jam_title(std::size_t pusher);
// "J{} — Range de CALL (face au jam) · {}/169".
std::string multiway_call_title(std::size_t caller, const std::unordered_map<HandClass, bool>& set);

}  // namespace kestavo
