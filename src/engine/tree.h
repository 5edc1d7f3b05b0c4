// Heads-up betting trees held as one flat node list: the river tree from pot
// fractions, and the turn and flop trees that deal cards at chance nodes and
// hang a river tree under every line.
//
// Players are 0 (OOP, acts first on every street) and 1 (IP). Nodes are
// appended children first, so a child always has a smaller index than its
// parent, a subtree occupies one contiguous index range, and the root is the
// last node. Investments count chips put in since the root street began.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/board.h"
#include "engine/suits.h"

namespace kestavo {

enum class ActionKind : std::uint8_t { Check, Bet, Call, Fold, Raise };

struct Action {
    ActionKind kind = ActionKind::Check;
    std::uint32_t amount = 0;  // Bet: chips put in on this street; Raise: the raiser's street total
    friend bool operator==(const Action&, const Action&) = default;
};

constexpr Action check_action() { return {ActionKind::Check, 0}; }
constexpr Action bet_action(std::uint32_t amount) { return {ActionKind::Bet, amount}; }
constexpr Action call_action() { return {ActionKind::Call, 0}; }
constexpr Action fold_action() { return {ActionKind::Fold, 0}; }
constexpr Action raise_action(std::uint32_t amount) { return {ActionKind::Raise, amount}; }

// The most actions a decision node may hold: the walks keep one value vector
// per action of a node at hand. A tree that would pass it faults while it is
// built; callers hold sizes to the limits below.
inline constexpr std::size_t kMaxNodeActions = 64;

// The most bet sizes a bet node takes (river pot fractions, or the chip bets of
// a turn or flop street): the node also holds a check and, with all_in, the
// all-in.
constexpr std::size_t max_bet_sizes(bool all_in) { return kMaxNodeActions - 1 - (all_in ? 1 : 0); }
// The most raise sizes a node facing a bet takes: it also holds a fold, a call
// and, with all_in, the all-in.
constexpr std::size_t max_raise_sizes(bool all_in) { return kMaxNodeActions - 2 - (all_in ? 1 : 0); }

// Chip amounts are 32-bit, and so is the pot a line reaches. No player puts in
// more than the effective stack, so the largest pot of a tree is the starting
// pot with both players all in; trees are built only when it fits.
inline constexpr std::uint64_t kMaxReachablePot = UINT32_MAX;
constexpr std::uint64_t largest_reachable_pot(std::uint32_t pot, std::uint32_t effective_stack) {
    return std::uint64_t{pot} + 2 * std::uint64_t{effective_stack};
}

struct DecisionNode {
    std::uint8_t player = 0;
    std::vector<Action> actions;
};
struct ShowdownNode {};
struct FoldTerminalNode {
    std::uint8_t winner = 0;  // the player who did not fold
};
struct ChanceNode {
    std::uint8_t street = 0;  // 0 a turn card, 1 a river card
    std::vector<Card> cards;  // one per child
};

using NodeKind = std::variant<DecisionNode, ShowdownNode, FoldTerminalNode, ChanceNode>;

struct Node {
    std::vector<std::size_t> children;
    NodeKind kind;
    std::uint32_t oop_invested = 0;
    std::uint32_t ip_invested = 0;
};

struct Tree {
    std::vector<Node> nodes;
    // Weighted chance nodes: one weight per branch. A chance node without an
    // entry weighs each branch 1.
    std::unordered_map<std::size_t, std::vector<std::uint32_t>> chance_weights;
    // Grouped chance nodes: for each branch, every card that the dealt
    // representative stands for, each with a suit permutation that maps the
    // representative onto it and leaves everything dealt before unchanged
    // (the representative itself first, with the identity). The solver copies
    // the representative's values to every member through these.
    std::unordered_map<std::size_t, std::vector<std::vector<RunoutMember>>> chance_members;
    std::size_t root = 0;
    std::uint32_t starting_pot = 0;
};

struct RiverTreeConfig {
    std::vector<float> bet_sizes;    // fractions of the pot
    std::vector<float> raise_sizes;  // multipliers of the bet faced
    std::uint32_t pot = 0;
    std::uint32_t effective_stack = 0;
    std::uint32_t max_raises = 0;
    bool all_in = false;
    // Solve limits of one river sub-solve; tree building ignores them.
    double target_exploitability = 0;
    std::uint64_t max_iterations = 0;
    std::uint64_t check_every = 0;
};

struct StreetTreeConfig {
    std::vector<std::uint32_t> turn_bets;  // chips
    std::vector<float> bet_sizes;          // river, fractions of the pot
    std::vector<float> raise_sizes;        // river, multipliers of the bet faced
    std::uint32_t pot = 0;
    std::uint32_t effective_stack = 0;
    std::uint32_t max_raises = 0;
    bool all_in = false;
};

struct FlopTreeConfig {
    std::vector<std::uint32_t> flop_bets;  // chips
    std::vector<std::uint32_t> turn_bets;  // chips
    std::vector<float> bet_sizes;
    std::vector<float> raise_sizes;
    std::uint32_t pot = 0;
    std::uint32_t effective_stack = 0;
    std::uint32_t max_raises = 0;
    bool all_in = false;
};

// One branch of a chance node: the dealt card, its weight and, with grouping,
// every card it stands for (see Tree::chance_members).
struct ChanceBranch {
    Card card;
    std::uint32_t weight = 1;
    std::vector<RunoutMember> members;  // empty without grouping
};

// ---- Push operations: each returns the new node's index ---------------------

std::size_t push_decision_node(Tree& tree, std::uint8_t player, std::vector<Action> actions,
                               std::vector<std::size_t> children, std::uint32_t oop_invested,
                               std::uint32_t ip_invested);
std::size_t push_showdown_node(Tree& tree, std::uint32_t oop_invested, std::uint32_t ip_invested);
std::size_t push_fold_node(Tree& tree, std::uint8_t winner, std::uint32_t oop_invested,
                           std::uint32_t ip_invested);
std::size_t push_chance_node(Tree& tree, std::vector<Card> cards, std::vector<std::size_t> children,
                             std::uint32_t oop_invested, std::uint32_t ip_invested, std::uint8_t street);
std::size_t push_weighted_chance_node(Tree& tree, std::vector<Card> cards, std::vector<std::size_t> children,
                                      std::uint32_t oop_invested, std::uint32_t ip_invested,
                                      std::uint8_t street, std::vector<std::uint32_t> weights);
// Appends a copy of `sub` (children, weights and members re-indexed) and
// returns the new index of its root. The sub-tree's starting pot is not used.
std::size_t append_subtree(Tree& tree, const Tree& sub);

// ---- River ---------------------------------------------------------------------

// A pot fraction in chips: size x pot in 32-bit floating point, rounded half
// away from zero, at most the stack (2^32 and more give the stack); 0 for a
// size that is not above 0.
std::uint32_t bet_amount(float size, std::uint32_t pot, std::uint32_t effective_stack);
// The river bets of a config: kept, clamped, all-in added, sorted, unique.
std::vector<std::uint32_t> river_bet_amounts(const RiverTreeConfig& config);

std::size_t build_facing_bet(Tree& tree, std::uint8_t player, std::uint32_t oop_invested,
                             std::uint32_t ip_invested, std::uint32_t raises_left,
                             const RiverTreeConfig& config);
Tree build_river_tree(const RiverTreeConfig& config);

// ---- Turn and flop -------------------------------------------------------------

// Amounts with 1 <= b <= stack, sorted, unique.
std::vector<std::uint32_t> street_bet_amounts(const std::vector<std::uint32_t>& bets, std::uint32_t stack);

// The next cards of a board in ascending card order: with grouping, one branch
// per group of cards that a relabelling of suits keeping `fixed_set` (as a
// set) and `fixed_cards` unchanged maps onto each other, weighted by its size;
// without, one branch of weight 1 per card off the board.
std::vector<ChanceBranch> chance_branches(std::span<const Card> board_cards, std::span<const Card> fixed_set,
                                          std::span<const Card> fixed_cards, bool grouping);

// Grouping is exact only when both ranges are unchanged by every suit
// relabelling (is_suit_symmetric): callers switch it on only then.
Tree build_turn_solver_tree(const Board& board, const StreetTreeConfig& config, bool grouping);
Tree build_flop_solver_tree(const Board& board, const FlopTreeConfig& config, bool grouping);

std::size_t build_river_layer(Tree& tree, const StreetTreeConfig& config,
                              const std::vector<ChanceBranch>& branches, bool grouping, std::uint32_t pot_at_chance);
std::size_t build_turn_layer(Tree& tree, const FlopTreeConfig& config, const std::vector<ChanceBranch>& branches,
                             const Board& flop, std::uint32_t pot_at_chance, bool grouping);

}  // namespace kestavo
