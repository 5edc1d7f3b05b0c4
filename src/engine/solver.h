// The CFR+ state of one betting tree over two ranges, and everything about the
// spot that stays fixed while it is solved.
//
// Terminal values are computed in O(n + m) per visit: at creation every
// five-card board the tree can reach gets both players' live combos sorted by
// hand value, so a showdown is a sweep with running totals and 52 per-card
// totals (the reach a combo cannot meet because it shares a card), and a fold
// needs only the per-card totals. No hand is evaluated during a solve.
//
// Values in chips: a player's value at a terminal is what it takes from the
// pot minus what it has put in since the root street began; the starting pot
// is dead money that the winner takes and a tie splits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/huge_pages.h"
#include "engine/board.h"
#include "engine/range.h"
#include "engine/tree.h"

namespace kestavo {

// What a locked decision node plays instead of its average strategy: one row
// (one probability per action) shared by every combo of the acting player, or
// one row per combo in combo-list order. Rows are stored end to end: a flop
// tree can hold locks on tens of thousands of nodes.
struct LockedStrategy {
    std::vector<double> probabilities;  // rows end to end
    std::size_t action_count = 0;
    bool per_combo = true;

    static LockedStrategy shared(std::vector<double> row) {
        const std::size_t n = row.size();
        return {std::move(row), n, false};
    }
    std::size_t row_count() const { return action_count == 0 ? 0 : probabilities.size() / action_count; }
    // The row combo i plays (the shared row for every i).
    std::span<const double> row(std::size_t i) const {
        return std::span<const double>(probabilities).subspan((per_combo ? i : 0) * action_count, action_count);
    }
};

// One node's lock, or none: an optional whose rows live elsewhere, so that
// the list of a large tree, almost all empty, costs a pointer per node.
class LockSlot {
public:
    LockSlot() = default;
    LockSlot(const LockSlot& other) : lock_(other.lock_ ? std::make_unique<LockedStrategy>(*other.lock_) : nullptr) {}
    LockSlot(LockSlot&&) noexcept = default;
    LockSlot& operator=(const LockSlot& other) {
        if (this != &other) lock_ = other.lock_ ? std::make_unique<LockedStrategy>(*other.lock_) : nullptr;
        return *this;
    }
    LockSlot& operator=(LockSlot&&) noexcept = default;
    LockSlot& operator=(LockedStrategy lock) {
        lock_ = std::make_unique<LockedStrategy>(std::move(lock));
        return *this;
    }
    LockSlot& operator=(std::nullopt_t) {
        lock_.reset();
        return *this;
    }
    bool has_value() const { return lock_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    void reset() { lock_.reset(); }
    const LockedStrategy& operator*() const { return *lock_; }
    LockedStrategy& operator*() { return *lock_; }
    const LockedStrategy* operator->() const { return lock_.get(); }
    LockedStrategy* operator->() { return lock_.get(); }

private:
    std::unique_ptr<LockedStrategy> lock_;
};

// The regret and strategy-sum tables of one decision node, stored at `offset`
// in the solver's table arenas: one run of the acting player's combos per
// action, so that every pass over a node reads contiguous memory (combo c,
// action a at offset + a * combo_count + c). With 16-bit tables each run has
// a scale of its own, at index row + a of the scale lists.
struct DecisionTables {
    std::size_t offset = 0;
    std::uint32_t action_count = 0;
    std::uint32_t row = 0;
    std::uint32_t combo_count = 0;
    std::uint8_t player = 0;

    std::size_t at(std::size_t combo, std::size_t action) const { return offset + action * combo_count + combo; }
};

// A node's decision tables, or none: an optional that marks "none" inside
// the tables themselves (a player that cannot be), so that the list of a
// large tree costs 24 bytes per node.
class DecisionTablesSlot {
public:
    DecisionTablesSlot() { tables_.player = kNone; }
    DecisionTablesSlot(const DecisionTables& t) : tables_(t) {}  // implicit, as an optional's
    DecisionTablesSlot& operator=(const DecisionTables& t) {
        tables_ = t;
        return *this;
    }
    bool has_value() const { return tables_.player != kNone; }
    explicit operator bool() const { return has_value(); }
    const DecisionTables& operator*() const { return tables_; }
    const DecisionTables* operator->() const { return &tables_; }

private:
    static constexpr std::uint8_t kNone = 0xff;
    DecisionTables tables_;
};

// One byte per (OOP combo, IP combo) pair of a five-card board, rows = OOP
// combos: 1 OOP wins, -1 IP wins, 0 tie, kBlockedPair the pair cannot occur.
using MatchupMatrix = std::vector<std::int8_t>;
inline constexpr std::int8_t kBlockedPair = -127;

struct MatchupResult {
    MatchupMatrix matrix;
    double pair_weight = 0;  // OOP weight x IP weight over the possible pairs
};

// The matrix of a five-card board for two combo lists; combos holding a card
// of `extra` (the cards the board adds to the solver's board) are blocked.
MatchupResult build_matchup_matrix(const Board& board, const std::vector<SolverCombo>& oop,
                                   const std::vector<SolverCombo>& ip, std::uint64_t extra);

// Per-node lists of large trees: in 2 MiB pages where the system offers them
// (a flop tree has about 200,000 nodes).
template <class T>
using NodeArray = std::vector<T, HugePageAllocator<T>>;

namespace detail {

// A combo's place in one five-card board's strength order: its position in
// the player's combo list and the rank of its hand among the distinct hand
// values of both players' live combos there (equal hands, equal ranks).
struct RankedCombo {
    std::uint16_t pos;
    std::uint16_t rank;
};

// Both players' live combos on one five-card board, by ascending hand value:
// player p's run is SolverLayout::ranked[begin[p] .. begin[p] + size[p]).
struct ShowdownOrder {
    std::uint32_t begin[2];
    std::uint32_t size[2];
};

enum class FlatKind : std::uint8_t { Decision, Showdown, Fold, Chance };

// A node as the walks read it.
struct FlatNode {
    FlatKind kind;
    std::uint8_t player;       // Decision: who acts; Fold: the winner
    bool parallel_children;    // above the first chance layer, with a chance node below: children run as tasks
    // A decision node with no chance node below whose parent has one (or the
    // root): every terminal below it is on the same board.
    bool board_root;
    std::uint32_t first_child;
    std::uint32_t child_count;
    // Chance: index into SolverLayout::chances; terminals after the river
    // card: index into orders; else -1.
    std::int32_t index;
    std::uint32_t invested[2];  // chips each player has put in since the root street began
    std::uint64_t dealt;        // cards dealt since the root street began
};

struct ChanceBranchInfo {
    std::uint64_t card_mask;
    std::uint32_t member_begin, member_end;  // into SolverLayout::member_perms (other members only)
    // The subtree's entries in the table arenas; on a river board OOP's nodes
    // come first, IP's from table_split on.
    std::size_t table_begin, table_end, table_split;
};

struct ChanceInfo {
    double factor;  // 1 / (cards that can fall for a given pair of hands)
    std::uint32_t branch_begin, branch_end;
    bool split_here;  // first chance node on its path: branches run as parallel tasks
};

struct SolverLayout {
    NodeArray<FlatNode> nodes;
    NodeArray<std::uint32_t> children;
    std::vector<ChanceInfo> chances;
    std::vector<ChanceBranchInfo> branches;
    std::vector<std::uint8_t> member_perms;  // permutation id per extra member of a group
    // perm_maps[player][perm id]: combo position x -> position of the combo
    // whose value x takes under that relabelling.
    std::vector<std::vector<std::uint16_t>> perm_maps[2];
    std::vector<ShowdownOrder> orders;
    NodeArray<RankedCombo> ranked;
    // Per player, per combo: the opponent's position of the same two cards, or -1.
    std::vector<std::int32_t> same_combo[2];
    std::vector<std::uint8_t> card1[2], card2[2];
    std::vector<std::uint64_t> masks[2];
    // Per player, the positions of the combos holding each card: card c's
    // run is positions[first[c] .. first[c + 1]).
    struct CardCombos {
        std::array<std::uint32_t, 53> first{};
        std::vector<std::uint16_t> positions;
    } card_combos[2];
    std::size_t max_branches = 0;
    std::size_t workspace_size = 0;  // bytes one walk needs at most
};

// Scratch memory of the walks on one thread: a stack of bytes in chunks that
// never move, so that a task stolen while this thread waits can stack its
// frames on top of the waiting walk's. Every block starts on a cache line of
// its own. Grows during the first iteration, then allocates nothing.
class Workspace {
public:
    static constexpr std::size_t kAlign = 64;
    explicit Workspace(std::size_t chunk_bytes) : chunk_bytes_(chunk_bytes < 16384 ? 16384 : chunk_bytes) {}
    struct Mark {
        std::size_t chunk, top;
    };
    Mark mark() const { return {chunk_, top_}; }
    void reset(Mark m) {
        chunk_ = m.chunk;
        top_ = m.top;
    }
    void* take_bytes(std::size_t bytes) {
        // Inline: the walks take a few blocks at every node.
        const std::size_t n = (bytes + kAlign - 1) / kAlign * kAlign;
        if (chunk_ < chunks_.size() && top_ + n <= chunks_[chunk_].capacity) {
            std::byte* p = chunks_[chunk_].base + top_;
            top_ += n;
            return p;
        }
        return take_new(n);
    }
    template <class T>
    T* take(std::size_t n) {
        return static_cast<T*>(take_bytes(n * sizeof(T)));
    }

private:
    void* take_new(std::size_t n);  // n: whole lines
    struct Chunk {
        std::unique_ptr<std::byte[]> memory;
        std::byte* base;  // first aligned byte
        std::size_t capacity;
    };
    std::size_t chunk_bytes_;
    std::vector<Chunk> chunks_;
    std::size_t chunk_ = 0, top_ = 0;
};

// One workspace per thread that walks the solver.
class WorkspaceSet {
public:
    explicit WorkspaceSet(std::size_t chunk_bytes = 0);
    WorkspaceSet(WorkspaceSet&&) noexcept;
    WorkspaceSet& operator=(WorkspaceSet&&) noexcept;
    ~WorkspaceSet();
    Workspace& local();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace detail

// How wide the regret and strategy-sum tables are, and with them the values
// of the walks:
// - Wide: 64-bit tables and values, with a third table holding each node's
//   current strategy;
// - Narrow: 32-bit tables and values (sums over many combos or branches in
//   64-bit);
// - Compact: 16-bit tables, each run of a node's combos for one action held
//   as multiples of a power of two of its own, rounded up or down at random in
//   proportion (so averages stay unbiased); values as with Narrow.
// Auto takes Wide while its tables fit in 256 MiB, else Narrow while they
// fit in 128 MiB, else Compact.
enum class TableWidth { Auto, Wide, Narrow, Compact };

struct Solver {
    Tree tree;
    std::vector<SolverCombo> oop_combos;
    std::vector<SolverCombo> ip_combos;
    // One entry per tree node; present for decision nodes.
    NodeArray<DecisionTablesSlot> decision_tables;
    NodeArray<LockSlot> locks;
    // Per combo, the weight of the opponent combos it can meet (river board
    // only; zeros on turn and flop boards).
    std::vector<double> oop_normalisers;
    std::vector<double> ip_normalisers;
    // Per node, the lowest and highest index of its subtree ((0, 0) when the
    // root does not reach it).
    NodeArray<std::pair<std::uint32_t, std::uint32_t>> subtree_spans;
    std::unordered_map<std::uint8_t, std::size_t> river_card_index;  // Card bits -> river index
    std::unordered_map<std::uint8_t, std::size_t> turn_card_index;   // Card bits -> turn index
    std::uint64_t iteration = 0;
    double river_pair_weight = 0;
    Board board;
    bool cfr_plus = true;  // Compact tables hold regrets floored at 0 only: they need it on
    bool parallel = true;

    // Regrets and strategy sums, all decision nodes in node order, in the
    // width chosen at creation (never Auto).
    TableWidth table_width = TableWidth::Wide;
    template <class T>
    using Table = std::vector<T, HugePageAllocator<T>>;
    Table<double> regrets64, strategy_sums64;
    Table<float> regrets32, strategy_sums32;
    Table<std::uint16_t> regrets16, strategy_sums16;
    // Compact: the scale of each action run (DecisionTables::row + action),
    // a power of two given by its exponent.
    std::vector<std::int8_t> regret_scales, sum_scales;
    // With 64-bit tables, the current strategy of every decision node (same
    // layout), computed once right after the node's regrets change instead of
    // once per pass that reads it.
    Table<double> current_strategy;

    double pair_weight = 0;            // weight of every possible (OOP, IP) pair of the spot
    std::uint64_t possible_pairs = 0;  // how many such pairs
    detail::SolverLayout layout;
    // Scratch of the walks and of their parallel tasks. A solver is driven by
    // one thread at a time.
    mutable detail::WorkspaceSet workspaces;
};

// The width create_solver takes for this tree and these combo counts (Auto
// resolved; other widths are returned as they are).
TableWidth choose_table_width(const Tree& tree, std::size_t oop_combos, std::size_t ip_combos,
                              TableWidth width = TableWidth::Auto);

// Whether create_solver's Auto choice takes 64-bit tables for this tree and
// these combo counts.
bool wide_tables_fit(const Tree& tree, std::size_t oop_combos, std::size_t ip_combos);

// Bytes the solver of this tree and these combo counts will hold with tables
// of the given width (Auto: the width create_solver would choose); with
// `with_locks`, plus the most that locks on every decision node could take (an
// exploit re-solve).
std::size_t estimate_solver_bytes(const Tree& tree, std::size_t oop_combos, std::size_t ip_combos, TableWidth width,
                                  bool with_locks);

// Builds the solver of a tree on a board of 3, 4 or 5 cards (a fault
// otherwise), with tables of the given width (Auto: see TableWidth).
Solver create_solver(Tree tree, const Board& board, const RangeWeights& oop, const RangeWeights& ip,
                     TableWidth width = TableWidth::Auto);

// The weight of every possible (OOP combo, IP combo) pair of the spot: pairs
// that share no card, each weighing the product of the two range weights.
// Both players get the same value.
double total_matchup_weight(const Solver& solver, std::uint8_t player);

// False when no pair of combos can meet: callers refuse such a spot.
bool has_possible_pair(const Solver& solver);

// Combo counts of a player.
inline std::size_t combo_count(const Solver& s, std::uint8_t player) {
    return player == 0 ? s.oop_combos.size() : s.ip_combos.size();
}

}  // namespace kestavo
