/*
 * Answers the Assistant's fold, call or raise question. analyse_assistant parses the spot's texts
 * in a fixed order and stops at the first failure. With one opponent, the equity comes from
 * assistant_equity: exact averages over every flop or turn runout, one river evaluation, or random
 * boards preflop. With two or more opponents, it comes from a fixed-seed multi-way Monte Carlo.
 * assistant_decision turns pot, bet and equity into pot odds, two EVs and a verdict, and
 * assistant_verdict_text writes the French explanation from those numbers.
 */
#include "app/assistant.h"

#include <algorithm>
#include <chrono>
#include <span>

#include <fmt/format.h>

#include "core/number.h"
#include "core/rng.h"
#include "core/text.h"
#include "engine/equity.h"

namespace kestavo {

namespace {

// Preflop boards drawn against a single opponent, shuffled by an RNG built from a fixed key.
constexpr std::size_t kPreflopDraws = 1500;
// Multi-way simulations per analysis, always run with the same seed.
constexpr std::uint64_t kMultiwaySamples = 8000;
constexpr std::uint64_t kMultiwaySeed = 0xC0FFEE;

// Weighted by how much of the villain's range is live on each runout.
struct RunoutAverage {
    // Sum of equity times the villain's live weight on each runout, and the sum of those weights;
    // equity() is their ratio.
    double weighted = 0;
    double weight = 0;
    // Runouts that counted. It is zero exactly when weight is zero, so callers test it before
    // equity(), which would otherwise divide 0 by 0.
    std::size_t count = 0;

    void add(const Board& river, Hand hand, const RangeWeights& villain) {
        const RiverEquity r = river_equity(river, hand, villain);
        // A runout where every villain combo is blocked adds nothing, rather than an equity of 0.
        if (r.total_weight > 0) {
            weighted += static_cast<double>(r.equity) * r.total_weight;
            weight += r.total_weight;
            ++count;
        }
    }
    double equity() const { return weighted / weight; }
};

// Appends one card. Callers extend only 3- or 4-card boards, so count never passes five.
Board extended(const Board& board, Card a) {
    Board b = board;
    b.cards[b.count++] = a;
    return b;
}

// A 0..1 fraction shown as a percentage with one decimal, for the French texts.
std::string pct1(double fraction) { return format_fixed(fraction * 100.0, 1); }
std::string signed1(double v) { return format_fixed(v, 1, true); }

}  // namespace

std::expected<AssistantEquity, std::string> assistant_equity(Hand hand, const std::optional<Board>& board,
                                                             const RangeWeights& villain) {
    const std::uint64_t hand_mask = combo_mask(hand);
    // No board means preflop.
    const std::size_t n = board ? board->count : 0;
    RunoutAverage avg;

    if (n == 0) {
        // The 50 cards left once my two are removed.
        std::vector<Card> deck;
        deck.reserve(50);
        for (Card c : full_deck()) {
            if (!(card_mask(c) & hand_mask)) deck.push_back(c);
        }
        Rng rng = Rng::from_fixed_key();
        // Each draw reshuffles the whole deck and takes its first five cards as a full board, so
        // boards may repeat between draws.
        for (std::size_t draw = 0; draw < kPreflopDraws; ++draw) {
            rng.shuffle(deck);
            Board river;
            std::copy_n(deck.begin(), 5, river.cards.begin());
            river.count = 5;
            avg.add(river, hand, villain);
        }
        if (avg.count == 0) return std::unexpected(std::string("Aucun runout viable (range adverse vide après blockers ?)"));
        return AssistantEquity{avg.equity(), fmt::format("Préflop — {} runouts Monte Carlo", avg.count)};
    }

    // Live cards exclude my hand and the board; the villain's combos are weighed inside
    // river_equity.
    const std::uint64_t dead = hand_mask | board_mask(*board);
    std::vector<Card> live;
    for (Card c : full_deck()) {
        if (!(card_mask(c) & dead)) live.push_back(c);
    }
    switch (n) {
        case 3:
            // Every unordered turn-river pair is visited once, since r starts after t. From a
            // flop's 47 live cards this gives 47*46/2 = 1081 runouts.
            for (std::size_t t = 0; t < live.size(); ++t) {
                const Board turn = extended(*board, live[t]);
                for (std::size_t r = t + 1; r < live.size(); ++r) avg.add(extended(turn, live[r]), hand, villain);
            }
            if (avg.count == 0) return std::unexpected(std::string("Aucun runout compatible (range adverse vide après blockers)."));
            return AssistantEquity{avg.equity(), fmt::format("Flop ({}) — moyenne sur {} runouts",
                                                             format_board(*board), avg.count)};
        case 4:
            // Each of the 46 live rivers is used once.
            for (Card c : live) avg.add(extended(*board, c), hand, villain);
            if (avg.count == 0) return std::unexpected(std::string("Aucune river compatible (range adverse vide après blockers)."));
            return AssistantEquity{avg.equity(), fmt::format("Turn ({}) — moyenne sur {} rivers",
                                                             format_board(*board), avg.count)};
        case 5: {
            // With nothing of the range left there is nobody to play against:
            // an equity of 0 and a FOLD would be a verdict about no one.
            const RiverEquity r = river_equity(*board, hand, villain);
            if (!(r.total_weight > 0)) {
                return std::unexpected(std::string("Aucune main adverse compatible (range adverse vide après blockers)."));
            }
            return AssistantEquity{static_cast<double>(r.equity), fmt::format("River ({})", format_board(*board))};
        }
        default:
            // Boards of 1, 2 or more than 5 cards are refused with their size.
            return std::unexpected(fmt::format("Board de taille {} non supporté (attendu 0, 3, 4 ou 5)", n));
    }
}

// Worked example, pot 100, bet 50, equity 0.4: required is 50/200 = 0.25 and ev_call is 0.4*200-50
// = 30. ev_raise is 0.7*(0.4*400-150)+0.3*100 = 37, which beats the threshold 30.5, so the verdict
// is RAISE.
AssistantDecision assistant_decision(std::uint32_t pot, std::uint32_t to_call, double equity) {
    const double p = pot;
    const double c = to_call;
    AssistantDecision d;
    // The call's share of the final pot (pot, bet and my call). With nothing to call, no equity is
    // required.
    d.required_equity = to_call > 0 ? c / (p + 2 * c) : 0.0;
    d.ev_call = equity * (p + 2 * c) - c;
    // A 0.7/0.3 mix: 0.7 times the equity of a pot of 2(c+p)+p less a cost of c+p, plus 0.3 times
    // the current pot p.
    d.ev_raise = 0.7 * (equity * (2 * (c + p) + p) - (c + p)) + 0.3 * p;
    // A raise must beat a profitable call by more than half a chip; when the call is not
    // profitable, it need only exceed 0.5. Example: equity 0.3, pot 100, bet 50 gives ev_call 10,
    // ev_raise 9 and threshold 10.5, so CALL. An ev_call of 0.01 or less folds.
    const double threshold = d.ev_call > 0.01 ? 0.5 + d.ev_call : 0.5;
    d.verdict = d.ev_raise > threshold ? AssistantVerdict::Raise
                : d.ev_call > 0.01     ? AssistantVerdict::Call
                                       : AssistantVerdict::Fold;
    return d;
}

std::string assistant_verdict_text(std::string_view street_text, double equity, double required_equity,
                                   double ev_call, double ev_raise, AssistantVerdict verdict,
                                   std::uint32_t to_call) {
    // Three paragraphs: the equity, then the pot odds or the no-bet line, then the verdict's
    // reasoning.
    std::string out = fmt::format("Ton équité brute vs la range adverse est de {}% sur le {}.\n\n", pct1(equity),
                                  street_text);
    if (to_call > 0) {
        out += fmt::format(
            "Pour rentabiliser un CALL, tu as besoin d'au moins {}% d'équité (le bet à payer est de {} chips "
            "dans un pot total).\n\n",
            pct1(required_equity), to_call);
    } else {
        out += "Pas de bet à payer (aucune action requise pour rester dans la main).\n\n";
    }
    switch (verdict) {
        case AssistantVerdict::Fold:
            out += fmt::format(
                "▶ FOLD : ton équité ({}%) est inférieure au seuil requis ({}%) et l'EV de call est négative "
                "({} chips). Tu paies plus que ce que tu peux gagner en moyenne.",
                pct1(equity), pct1(required_equity), signed1(ev_call));
            break;
        case AssistantVerdict::Call:
            out += fmt::format(
                "▶ CALL : ton équité ({}%) dépasse le seuil requis ({}%). EV de call : {} chips. EV de raise "
                "(potsize) : {} chips (moins bon — ne dépasse pas le call simple).",
                pct1(equity), pct1(required_equity), signed1(ev_call), signed1(ev_raise));
            break;
        case AssistantVerdict::Raise:
            out += fmt::format(
                "▶ RAISE : ton équité est forte ({}%) et la combinaison fold equity + showdown rend le raise plus "
                "profitable que le call (EV raise {} vs EV call {}). Considère un raise potsize.",
                pct1(equity), signed1(ev_raise), signed1(ev_call));
            break;
        default:
            // A value outside the enumeration faults instead of giving a text without a verdict.
            fault(fmt::format("verdict hors plage : {}", static_cast<unsigned>(verdict)));
    }
    return out;
}

std::string opponent_line(std::size_t index, const RangeParseError& error) {
    // Index 0 is the second opponent, so its line reads "Adversaire 2".
    return fmt::format("Adversaire {} : {}", index + 2, debug_string(error));
}

std::string preflop_street_label() { return "préflop"; }

std::expected<AnalysisReport, std::string> analyse_assistant(const AssistantRequest& req) {
    // Timing starts before parsing, so elapsed_ms covers the whole analysis.
    const auto start = std::chrono::steady_clock::now();

    // Checks in order, first failure returned: hand, opponent range, pot, bet, board, hand-board
    // conflict, then the extra ranges. A pot of 0 is accepted here.
    const auto hand = parse_hand(req.my_hand);
    if (!hand) return std::unexpected(fmt::format("Ma main : {}", debug_string(hand.error())));
    const auto villain = parse_range(req.ip);
    if (!villain) return std::unexpected(fmt::format("Range adverse : {}", debug_string(villain.error())));
    const auto pot = parse_u32(req.pot);
    if (!pot) return std::unexpected(fmt::format("Pot : {}", int_parse_error_text(pot.error())));
    const auto to_call = parse_u32(req.to_call);
    if (!to_call) return std::unexpected(fmt::format("Bet à payer : {}", int_parse_error_text(to_call.error())));

    std::optional<Board> board;
    // A board of white space only means preflop, and board stays empty.
    if (!trim(req.board).empty()) {
        const auto parsed = parse_board(req.board);
        if (!parsed) return std::unexpected(fmt::format("Board : {}", debug_string(parsed.error())));
        board = *parsed;
        // Only my two cards are checked against the board here; opponent ranges are not.
        for (Card c : {hand->first, hand->second}) {
            if (board_contains(*board, c)) {
                return std::unexpected(
                    fmt::format("Conflit : la carte {} de ta main est aussi au board.", format_card(c)));
            }
        }
    }

    std::vector<RangeWeights> opponents;
    opponents.reserve(1 + req.extra_ranges.size());
    // The IP field is the first opponent and the extra ranges follow in order, so a failing index
    // i names opponent i+2.
    opponents.push_back(*villain);
    for (std::size_t i = 0; i < req.extra_ranges.size(); ++i) {
        const auto extra = parse_range(req.extra_ranges[i]);
        if (!extra) return std::unexpected(opponent_line(i, extra.error()));
        opponents.push_back(*extra);
    }

    AssistantOutcome out;
    // One opponent takes the exact or runout-averaged path; two or more take the Monte Carlo.
    if (opponents.size() == 1) {
        auto eq = assistant_equity(*hand, board, *villain);
        if (!eq) return std::unexpected(std::move(eq.error()));
        out.equity = eq->equity;
        out.street_text = std::move(eq->street_text);
        // Counts range entries of positive weight before any card removal, so combos blocked by my
        // hand or the board are still included.
        const auto live = std::count_if(villain->begin(), villain->end(), [](float w) { return w > 0.0f; });
        out.combos_text = fmt::format("{} combos modélisés", live);
    } else {
        // Preflop passes an empty card list.
        const std::vector<Card> cards = board ? board_cards(*board) : std::vector<Card>{};
        const MonteCarloEquity mc = monte_carlo_equity(cards, *hand, opponents, kMultiwaySamples, kMultiwaySeed);
        // No sample gave a showdown every player could reach.
        if (mc.valid == 0) {
            return std::unexpected(
                std::string("Aucun showdown viable : ranges adverses incompatibles avec ta main / le board."));
        }
        out.equity = mc.equity;
        out.street_text = fmt::format("{} — multi-way {} adversaires, {} simulations",
                                      board ? format_board(*board) : preflop_street_label(), opponents.size(),
                                      mc.valid);
        out.combos_text = fmt::format("{} adversaires (multi-way Monte Carlo)", opponents.size());
    }

    const AssistantDecision d = assistant_decision(*pot, *to_call, out.equity);
    out.required_equity = d.required_equity;
    // Folding is the zero reference for both EVs.
    out.ev_fold = 0.0;
    out.ev_call = d.ev_call;
    out.ev_raise = d.ev_raise;
    out.verdict = d.verdict;
    out.hand = *hand;
    out.explanation = assistant_verdict_text(out.street_text, out.equity, out.required_equity, out.ev_call,
                                             out.ev_raise, out.verdict, *to_call);

    // The baseline, exploit and class weights stay default; only the Assistant outcome is filled.
    AnalysisReport report;
    report.title = fmt::format("Assistant — équité {}% vs range adverse", pct1(out.equity));
    report.assistant = std::move(out);
    report.elapsed_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    report.pot = *pot;
    report.mode = Mode::Assistant;
    return report;
}

}  // namespace kestavo
