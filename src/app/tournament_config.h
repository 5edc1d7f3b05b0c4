// The tournament configuration's rules: the numbers read from its texts, the
// change of table size, the per-seat preflop sequence kept in step with the
// table, the automatic amounts, the hero star, the Apply of an evaluated
// sequence to the spot; and the free-row sequence window's report with what
// the frame does with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/multiway_equity.h"
#include "app/preflop_sequence.h"
#include "app/spot.h"

namespace kestavo {

// Fallbacks of texts that do not read.
inline constexpr std::uint32_t kFallbackBigBlind = 100;
inline constexpr std::uint32_t kFallbackStartingStack = 10000;

struct TournamentNumbers {
    std::uint32_t big_blind = kFallbackBigBlind;
    std::uint32_t starting_stack = kFallbackStartingStack;
};
// The big blind of the blind level (100 when it has none) and the starting
// stack as a whole number of chips (10000 when it does not read).
TournamentNumbers tournament_numbers(const SpotSettings& spot);

// "Cash", "SNG", "MTT". A value outside the enumeration faults.
std::string_view tournament_type_short_label(TournamentType t);

// A new table size: OOP and IP seats that do not sit at the new table move
// to BTN and BB, and the seats are rebuilt from the starting-stack text.
// The same size changes nothing.
void change_table_format(SpotSettings& spot, TableFormat format);

// Keeps the sequence at one row per seat of the table, in seat order: each
// seat reuses its last row, a seat without one gets Fold "0". Built from an
// empty list, BTN opens 2.5 with the star and BB calls. Returns whether the
// list was rebuilt.
bool sync_sequence_to_table(SpotSettings& spot);

// The amount texts of the automatic rows, from the sizes a raise usually
// takes over the largest amount so far: open 2.5 × (at least 2.5), 3bet
// 3.6 ×, 4bet 2.3 ×, 5bet the whole stack, a call the amount to call.
void fill_automatic_amounts(std::vector<PreflopSequenceRow>& rows, std::uint32_t starting_stack,
                            std::uint32_t big_blind);

// An automatic amount: from 10 on, whole; below, one decimal unless whole
// ("2.5", "9", "11").
std::string format_auto_amount(double big_blinds);

// Exactly the row at `index` carries the star.
void make_only_hero(std::vector<PreflopSequenceRow>& rows, std::size_t index);

// A preferred opponent who is no longer an opponent is forgotten.
void forget_stale_villain(SpotSettings& spot, const PreflopOutcome& outcome);

// "{} ({:.1} BB)" of a chip count; with a big blind of 0 the share is "—".
std::string chips_and_big_blinds(std::uint32_t chips, std::uint32_t big_blind);
// The share alone: "5.5", or "—" with a big blind of 0.
std::string big_blind_share(std::uint32_t chips, std::uint32_t big_blind);

// The locked block's line: "MTT · 6-max · niveau 200/400 ante 50 · stack 10000".
std::string config_summary_line(const SpotSettings& spot);

// The locked block's seats line: "Hero : BTN (10000), 2 actifs", or the
// warning "⚠ aucun siège marqué 'Hero' (2 actifs)".
struct SeatsSummary {
    std::string text;
    bool warning = false;
};
SeatsSummary seats_summary(const std::vector<Seat>& seats);

// Why "✓  Appliquer au spot" is disabled, in the order the user fixes them.
enum class ApplyBlock : std::uint8_t { None, NoHero, HeroFolded, TooFewPlayers, NoVillain };
ApplyBlock tournament_apply_block(const PreflopOutcome& outcome);
// The amber line under the disabled button; empty for None.
std::string_view apply_block_text(ApplyBlock block);

inline constexpr std::string_view kHeroFoldedText =
    "⚠ Ta position (★) est couchée : donne-lui une action pour pouvoir appliquer.";

// Writes the pot, the effective stack, a custom pot type, the OOP and IP
// seats by postflop order and their ranges (a folded seat keeps its range),
// and the status "📜 Pot {} chips / stack eff. {} chips appliqués{}{}".
void apply_tournament_outcome(AppState& app, const PreflopOutcome& outcome);

// The multi-way equity card's cache: the estimate of `hand` against the
// outcome's opponents is made again only when its key changed (the key is
// stored even when no estimate came of it). Returns whether it was made.
bool refresh_multiway_equity(AppState& app, const PreflopOutcome& outcome, Hand hand);

// ---- The free-row sequence window ----

// The window's "✓  Appliquer": exactly two players reach the flop and the
// hero is one of them.
bool sequence_window_can_apply(const PreflopOutcome& outcome);

// What the window's body reports for one frame.
struct PreflopSequenceReport {
    bool valider = false;
    bool annuler = false;
    bool add_row = false;
    std::optional<std::size_t> delete_index;
};

// In order: the deletion (an index past the list is ignored), the new row
// (OpenRaise 2.5 on the table's first seat), the close button or Annuler,
// then Valider: pot, effective stack, custom pot type and the OOP/IP seats,
// ranges untouched, "📜 Pot {} chips, stack eff {} chips appliqués (Hero {}
// vs Adv {})", and the window closes.
void apply_preflop_sequence_report(AppState& app, const PreflopSequenceReport& report, bool open);

}  // namespace kestavo
