/*
 * Runs one analysis of a spot, turning the spot's texts into a report or a message, either inline
 * or on its own thread. make_analysis_job copies the spot's texts, its exploit profile, its
 * non-blank extra ranges and the cache into a job. checked_analysis checks the fields in a fixed
 * order, turns each failure into a French message, then calls the mode's analyse function and
 * fills the report. run_analysis_job turns any exception into the fault text, and
 * launch_analysis_job runs it on a named thread whose stop check is its receiver being dropped.
 * start_analysis_job and poll_analysis keep AppState's receiver, busy flag, last request and
 * history.
 */
#include "app/analysis_job.h"

#include <cstddef>
#include <exception>
#include <utility>

#include <pthread.h>

#include <fmt/format.h>

#include "app/analysis.h"
#include "app/assistant.h"
#include "app/sizing.h"
#include "core/fault.h"
#include "core/number.h"
#include "core/text.h"
#include "engine/board.h"
#include "engine/range.h"

namespace kestavo {

namespace {

// AnalysisMessage holds either a report or a message text; fail builds the message side.
AnalysisMessage fail(std::string text) { return std::unexpected(std::move(text)); }

// The first failed check is returned, in this order: stack, mode, then for solver modes board, OOP
// range, IP range, pot, zero pot, chip limit, sizes, river size count, board card count. stop
// reaches only the solver mode's analyse function, so a job that asks to stop at once still passes
// through every input check.
AnalysisMessage checked_analysis(const AnalysisJob& job, const StopRequested& stop) {
    const auto stack = parse_u32(job.effective_stack);
    // The stack is checked before the mode, so Préflop and Assistant with a bad stack also report
    // the stack error.
    if (!stack) return fail(fmt::format("Stack effective : {}", int_parse_error_text(stack.error())));
    if (job.mode == Mode::Preflop) return fail("Mode Préflop : affichage direct, pas de solve.");
    if (job.mode == Mode::Assistant) {
        // Assistant skips every solver check below and its outcome is returned as it is.
        return analyse_assistant(
            AssistantRequest{job.my_hand, job.ip, job.pot, job.to_call, job.board, job.extra_ranges});
    }
    const auto board = parse_board(job.board);
    if (!board) return fail(fmt::format("Board : {}", debug_string(board.error())));
    const auto oop = parse_range(job.oop);
    if (!oop) return fail(fmt::format("Range OOP : {}", debug_string(oop.error())));
    const auto ip = parse_range(job.ip);
    if (!ip) return fail(fmt::format("Range IP : {}", debug_string(ip.error())));
    const auto pot = parse_u32(job.pot);
    if (!pot) return fail(fmt::format("Pot : {}", int_parse_error_text(pot.error())));
    // An empty pot has nothing to win: the tree would be solved for nothing
    // and reported as a result.
    if (*pot == 0) return fail(std::string(kEmptyPotText));
    // Past it the trees' chip sums would wrap and answer silently wrong.
    if (auto refusal = chip_limit_refusal(*pot, *stack)) return fail(std::move(*refusal));
    auto sizings = parse_sizings(job.sizing);
    if (!sizings) return fail(std::move(sizings.error()));
    // River bets every size; the other modes only the first.
    if (job.mode == Mode::River) {
        if (auto refusal = river_sizings_refusal(sizings->size())) return fail(std::move(*refusal));
    }
    const std::size_t wanted = required_board_cards(job.mode);
    // The card count is checked last: a four-card board in River mode parses and fails only here,
    // and the message gives the wanted and the received counts.
    if (board->count != wanted) {
        return fail(fmt::format("Mode {} attend un board de {} cartes, reçu {}.", mode_label(job.mode), wanted,
                                board->count));
    }

    // Timing starts after the checks, so elapsed_ms covers the mode's analysis and not the
    // parsing.
    const auto start = std::chrono::steady_clock::now();
    const std::string labels = active_exploit_labels(job.profile);
    // Every mode but River receives only the first size.
    const float first = sizings->front();
    AnalysisOutcome outcome;
    switch (job.mode) {
        case Mode::River:
            outcome = analyse_river(*board, *oop, *ip, *pot, *sizings, *stack, job.profile, stop);
            break;
        case Mode::TurnUnified:
            outcome = analyse_turn_unified(*board, *oop, *ip, *pot, first, *stack, job.profile, stop);
            break;
        case Mode::FlopUnified:
            outcome = analyse_flop_unified(*board, *oop, *ip, *pot, first, *stack, job.profile, stop);
            break;
        case Mode::TurnRivers:
            outcome = analyse_turn_rivers(*board, *oop, *ip, *pot, first, *stack, job.profile, job.cache, stop);
            break;
        case Mode::Flop:
            outcome = analyse_flop(*board, *oop, *ip, *pot, first, *stack, job.profile, job.cache, stop);
            break;
        default:
            // Préflop and Assistant have already returned, so any mode reaching here goes to
            // fault.
            fault(fmt::format("mode sans analyse : {}", mode_variant_name(job.mode)));
    }
    // A failed or stopped analysis passes its message on unchanged.
    if (!outcome) return fail(std::move(outcome.error()));

    AnalysisReport report;
    report.elapsed_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const std::string_view kind = analysis_kind_label(job.mode);
    // The title names the exploits only when the outcome carries an exploit result, using the
    // labels of the job's profile.
    report.title = outcome->exploit ? fmt::format("{} — GTO + EXPLOITS ({})", kind, labels)
                                    : fmt::format("{} — GTO", kind);
    report.baseline = std::move(outcome->baseline);
    report.exploit = std::move(outcome->exploit);
    report.pot = *pot;
    report.mode = job.mode;
    report.oop_weights = class_range_weights(*board, *oop);
    report.ip_weights = class_range_weights(*board, *ip);
    return report;
}

}  // namespace

// The system's reason is placed in parentheses at the end of the message.
std::string analysis_no_thread_text(std::string_view reason) {
    return fmt::format("Impossible de lancer le calcul : le système refuse de créer un thread ({}).", reason);
}

AnalysisJob make_analysis_job(const SpotSettings& spot, const std::shared_ptr<SolveCache>& cache) {
    AnalysisJob job;
    job.profile = spot_exploit_profile(spot);
    job.board = spot.board;
    job.oop = spot.oop;
    job.ip = spot.ip;
    job.pot = spot.pot;
    job.sizing = spot.sizing;
    job.my_hand = spot.my_hand;
    job.to_call = spot.to_call;
    job.effective_stack = spot.effective_stack;
    // Ranges that are blank after trimming are left out, so extra_ranges holds zero to two texts,
    // opponent 2 before opponent 3.
    for (const std::string* extra : {&spot.opponent2_range, &spot.opponent3_range}) {
        if (!trim(*extra).empty()) job.extra_ranges.push_back(*extra);
    }
    job.cache = cache;
    job.mode = spot.mode;
    return job;
}

// Only the five solver modes have a label; Préflop, Assistant or any other value goes to fault.
std::string_view analysis_kind_label(Mode mode) {
    switch (mode) {
        case Mode::River: return "River";
        case Mode::TurnUnified: return "Turn unifié canonical";
        case Mode::TurnRivers: return "Turn rivers canonical";
        case Mode::FlopUnified: return "Flop unifié canonical";
        case Mode::Flop: return "Flop canonical";
        default: break;
    }
    fault(fmt::format("mode sans solve : {}", static_cast<unsigned>(mode)));
}

// Whatever is thrown ends as the one kAnalysisFaultText message; the try blocks around fault
// swallow whatever it throws, so the function still returns that message.
AnalysisMessage run_analysis_job(const AnalysisJob& job, const StopRequested& stop) {
    try {
        return checked_analysis(job, stop);
    } catch (const Fault&) {
        // The fault hook has already written the crash record.
    } catch (const std::exception& e) {
        // Not a fault, so nothing was logged yet: log it as one, so that the
        // message's promise of details in the crash log holds.
        try {
            fault(fmt::format("exception dans l'analyse : {}", e.what()));
        } catch (...) {
        }
    } catch (...) {
        try {
            fault("exception inconnue dans l'analyse");
        } catch (...) {
        }
    }
    return fail(std::string(kAnalysisFaultText));
}

Receiver<AnalysisMessage> launch_analysis_job(AnalysisJob job) {
    // The second callback's text always becomes kAnalysisFaultText, and the third callback's
    // reason is shown through analysis_no_thread_text.
    return spawn_job<AnalysisMessage>(
        [job = std::move(job)](const Sender<AnalysisMessage>& self) {
            // Names the thread in crash records.
            pthread_setname_np(pthread_self(), "kv-analyse");
            // Abandoned as soon as a newer analysis replaces this one's receiver.
            return run_analysis_job(job, [&self] { return self.abandoned(); });
        },
        [](const std::string&) { return fail(std::string(kAnalysisFaultText)); },
        [](const std::string& reason) { return fail(analysis_no_thread_text(reason)); });
}

// The job and the signature are built from app.spot before any state changes, and the old receiver
// is reset before the new one is assigned.
void start_analysis_job(AppState& app) {
    AnalysisJob job = make_analysis_job(app.spot, app.solve_cache);
    std::string signature = spot_signature(app.spot);
    // Dropped first, so that the older job stops at its next check.
    app.analysis_receiver.reset();
    app.analysis_busy = true;
    app.status_line.text.reset();
    // last_request keeps the spot as launched, so poll_analysis files the result under that spot
    // even if app.spot changes meanwhile.
    app.last_request = app.spot;
    app.last_launched_signature = std::move(signature);
    app.analysis_receiver = launch_analysis_job(std::move(job));
}

// Returns true while a result is still awaited, and false when no job runs or when the result has
// just been taken.
bool poll_analysis(AppState& app, std::chrono::system_clock::time_point now) {
    if (!app.analysis_receiver) return false;
    TryRecv<AnalysisMessage> got = app.analysis_receiver->try_recv();
    if (got.status == RecvStatus::Empty) return true;
    // A job always sends; a channel closed without a message means it died
    // on the way, and waiting on would leave the analysis busy for good.
    AnalysisMessage message =
        got.status == RecvStatus::Value ? std::move(*got.value) : fail(std::string(kAnalysisFaultText));
    // Only a report goes into the history; a message is still stored as the current result.
    if (message) push_history_entry(app.history, app.last_request, *message, now);
    app.current_result = std::move(message);
    app.analysis_busy = false;
    // Dropping the receiver makes the next poll return false at once, until a new job starts.
    app.analysis_receiver.reset();
    return false;
}

}  // namespace kestavo
