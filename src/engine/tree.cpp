/*
 * Builds heads-up betting trees into one flat node vector in which every child is pushed before
 * its parent. River trees grow from the root's bets through build_facing_bet, which recurses on
 * each raise. Turn and flop streets go through build_street, which calls a layer callback wherever
 * a line reaches the next card. The layers use append_chance_layer to append one subtree per dealt
 * card and to lift its investments by the chips already put in on the earlier streets. Before
 * building, the turn and flop builders reserve nodes from size estimates that mirror the build
 * order, and check_chips_fit refuses spots whose pot could overflow 32 bits.
 */
#include "engine/tree.h"

#include <algorithm>
#include <cmath>

#include "core/fault.h"
#include "core/huge_pages.h"

namespace kestavo {

namespace {

// Adds `amount` to both investments of every node from `from` to the end. Callers pass the node
// count taken just before appending a subtree, so only that contiguous subtree is raised.
void raise_investments(Tree& tree, std::size_t from, std::uint32_t amount) {
    if (amount == 0) return;
    for (std::size_t i = from; i < tree.nodes.size(); ++i) {
        tree.nodes[i].oop_invested += amount;
        tree.nodes[i].ip_invested += amount;
    }
}

// Sorts ascending, then drops adjacent duplicates, e.g. {50, 20, 50} becomes {20, 50}.
void sort_unique(std::vector<std::uint32_t>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// A 32-bit float product turned into chips the way a saturating cast does:
// NaN and negatives give 0, 2^32 and more the largest amount.
std::uint32_t saturating_chips(float x) {
    // Every comparison with NaN is false, so this one test sends both NaN and negatives to 0.
    if (!(x >= 0.0f)) return 0;
    // 2^32 is exact in float, and casting a value at or above it to uint32 would be undefined.
    if (x >= 4294967296.0f) return UINT32_MAX;
    return static_cast<std::uint32_t>(x);
}

// Every sum of chips the tree and the walks make stays within the largest
// pot, so a spot past it would wrap silently: refuse it loudly instead.
void check_chips_fit(std::uint32_t pot, std::uint32_t effective_stack) {
    // Example: pot 100 with stack 2147483600 gives 4294967300, which is above 4294967295, so the
    // build faults.
    KV_ASSERT(largest_reachable_pot(pot, effective_stack) <= kMaxReachablePot,
              "pot + 2 x stack au-delà de 32 bits : pot {}, stack {}", pot, effective_stack);
}

// Copies the cards and appends `c`; used to turn the flop into a four-card board.
std::vector<Card> with_card(std::span<const Card> cards, Card c) {
    std::vector<Card> out(cards.begin(), cards.end());
    out.push_back(c);
    return out;
}

// The betting of a turn or flop street: a bettor's opponent may only fold or
// call, and every line that reaches the next card calls `layer` with the pot
// at that chance node. Node order: the check-check layer, then per bet the
// OOP-facing and IP-facing pieces, then IP's node after a check, then the root.
template <class Layer>
std::size_t build_street(Tree& tree, std::uint32_t pot, const std::vector<std::uint32_t>& bets, Layer&& layer) {
    // With no bets the street has no decision node: its root is the check-check chance layer
    // itself.
    if (bets.empty()) return layer(pot);
    const std::size_t check_check = layer(pot);
    std::vector<std::size_t> oop_facing, ip_facing;
    for (std::uint32_t h : bets) {
        // After a bet of h is called, both players have h more in, e.g. pot 100 with bet 50
        // reaches 200 at the next card.
        const std::uint32_t after_call = pot + 2 * h;
        // OOP folds to IP's bet: IP (1) wins with only IP's h invested.
        const std::size_t oop_fold = push_fold_node(tree, 1, 0, h);
        const std::size_t oop_call = layer(after_call);
        // Children follow the action order, fold then call, as push_decision_node requires.
        oop_facing.push_back(push_decision_node(tree, 0, {fold_action(), call_action()}, {oop_fold, oop_call}, 0, h));
        // IP folds to OOP's bet: OOP (0) wins, with OOP's h invested.
        const std::size_t ip_fold = push_fold_node(tree, 0, h, 0);
        const std::size_t ip_call = layer(after_call);
        ip_facing.push_back(push_decision_node(tree, 1, {fold_action(), call_action()}, {ip_fold, ip_call}, h, 0));
    }
    std::vector<Action> actions = {check_action()};
    for (std::uint32_t h : bets) actions.push_back(bet_action(h));
    std::vector<std::size_t> ip_children = {check_check};
    ip_children.insert(ip_children.end(), oop_facing.begin(), oop_facing.end());
    // After OOP checks, IP's check leads to the check-check layer and IP's k-th bet to the k-th
    // OOP-facing node. `actions` is copied here because the root reuses it.
    const std::size_t ip_node = push_decision_node(tree, 1, actions, ip_children, 0, 0);
    std::vector<std::size_t> root_children = {ip_node};
    root_children.insert(root_children.end(), ip_facing.begin(), ip_facing.end());
    // OOP's root: a check leads to IP's node and each bet to the IP-facing node of the same size.
    return push_decision_node(tree, 0, actions, root_children, 0, 0);
}

// One chance node over `branches`: each branch's subtree (appended to the
// tree by append(branch), which returns its root) with both investments
// raised by `added`, the chance node last, weighted and with its groups when
// grouping is on.
template <class AppendBranch>
std::size_t append_chance_layer(Tree& tree, const std::vector<ChanceBranch>& branches, bool grouping,
                                std::uint8_t street, std::uint32_t added, AppendBranch&& append) {
    std::vector<Card> cards;
    std::vector<std::size_t> children;
    std::vector<std::uint32_t> weights;
    cards.reserve(branches.size());
    children.reserve(branches.size());
    weights.reserve(branches.size());
    for (const auto& b : branches) {
        // Taken before the append, so raise_investments touches only this branch's nodes.
        const std::size_t first = tree.nodes.size();
        children.push_back(append(b));
        // The subtree counts chips from its own street; adding `added` puts its investments in the
        // root street's terms.
        raise_investments(tree, first, added);
        cards.push_back(b.card);
        weights.push_back(b.weight);
    }
    // Without grouping no weight entry is made, so each branch weighs 1.
    if (!grouping) return push_chance_node(tree, std::move(cards), std::move(children), added, added, street);
    const std::size_t index = push_weighted_chance_node(tree, std::move(cards), std::move(children), added, added,
                                                        street, std::move(weights));
    // operator[] creates this node's entry, and members are then added in branch order, one list
    // per branch.
    auto& members = tree.chance_members[index];
    for (const auto& b : branches) members.push_back(b.members);
    return index;
}

// A turn street and its river layers, appended to `tree` node for node as
// building it alone and appending it would; returns its root.
std::size_t append_turn_tree(Tree& tree, const StreetTreeConfig& config,
                             const std::vector<ChanceBranch>& river_branches, bool grouping) {
    // Turn bets above the remaining stack, and zero bets, are dropped before the street is laid
    // out.
    return build_street(tree, config.pot, street_bet_amounts(config.turn_bets, config.effective_stack),
                        [&](std::uint32_t pot_at_chance) {
                            return build_river_layer(tree, config, river_branches, grouping, pot_at_chance);
                        });
}

// The nodes of a street (as build_street lays them out) whose layers hold
// layer(pot at the chance node) nodes each.
template <class LayerSize>
std::size_t street_size(std::uint32_t pot, const std::vector<std::uint32_t>& bets, LayerSize&& layer) {
    // Must match build_street's layout. Each bet adds two fold nodes and two facing nodes (4) plus
    // two layers, and the street ends with IP's node and the root (2). Example: one bet with layer
    // sizes L0 and L1 gives L0 + 4 + 2·L1 + 2.
    std::size_t n = layer(pot);
    if (bets.empty()) return n;
    for (std::uint32_t h : bets) n += 4 + 2 * layer(pot + 2 * h);
    return n + 2;
}

RiverTreeConfig river_config_at(const StreetTreeConfig& config, std::uint32_t pot_at_chance) {
    // The pot grew by 2d since the street began, so d is each player's outlay, e.g. pot 100
    // reaching 200 gives d = 50.
    const std::uint32_t d = (pot_at_chance - config.pot) >> 1;
    RiverTreeConfig river;
    river.bet_sizes = config.bet_sizes;
    river.raise_sizes = config.raise_sizes;
    river.pot = pot_at_chance;
    // The stack left for the river, floored at 0.
    river.effective_stack = config.effective_stack > d ? config.effective_stack - d : 0;
    river.max_raises = config.max_raises;
    river.all_in = config.all_in;
    return river;
}

StreetTreeConfig turn_config_at(const FlopTreeConfig& config, std::uint32_t pot_at_chance) {
    // Same derivation as river_config_at, with the flop's outlay g per player.
    const std::uint32_t g = (pot_at_chance - config.pot) >> 1;
    StreetTreeConfig turn;
    turn.turn_bets = config.turn_bets;
    turn.bet_sizes = config.bet_sizes;
    turn.raise_sizes = config.raise_sizes;
    turn.pot = pot_at_chance;
    turn.effective_stack = config.effective_stack > g ? config.effective_stack - g : 0;
    turn.max_raises = config.max_raises;
    turn.all_in = config.all_in;
    return turn;
}

// At most as many nodes as a turn tree has with `rivers` river branches per
// layer (the most a turn can have is 48).
std::size_t turn_tree_size(const StreetTreeConfig& config, std::size_t rivers) {
    return street_size(config.pot, street_bet_amounts(config.turn_bets, config.effective_stack),
                       [&](std::uint32_t pot_at_chance) {
                           // A river layer holds `rivers` copies of one river tree plus its chance
                           // node. A river tree is built just to count its nodes.
                           return rivers * build_river_tree(river_config_at(config, pot_at_chance)).nodes.size() + 1;
                       });
}

}  // namespace

std::size_t push_decision_node(Tree& tree, std::uint8_t player, std::vector<Action> actions,
                               std::vector<std::size_t> children, std::uint32_t oop_invested,
                               std::uint32_t ip_invested) {
    // A child's position matches its action's position.
    KV_ASSERT(actions.size() == children.size(), "1 enfant par action ({} actions, {} enfants)", actions.size(),
              children.size());
    // Faults past kMaxNodeActions; the size limits in the header keep configs below it.
    KV_ASSERT(actions.size() <= kMaxNodeActions, "trop d'actions : {}", actions.size());
    tree.nodes.push_back({std::move(children), DecisionNode{player, std::move(actions)}, oop_invested, ip_invested});
    return tree.nodes.size() - 1;
}

// A showdown has no children; its investments settle the pot.
std::size_t push_showdown_node(Tree& tree, std::uint32_t oop_invested, std::uint32_t ip_invested) {
    tree.nodes.push_back({{}, ShowdownNode{}, oop_invested, ip_invested});
    return tree.nodes.size() - 1;
}

std::size_t push_fold_node(Tree& tree, std::uint8_t winner, std::uint32_t oop_invested, std::uint32_t ip_invested) {
    tree.nodes.push_back({{}, FoldTerminalNode{winner}, oop_invested, ip_invested});
    return tree.nodes.size() - 1;
}

std::size_t push_chance_node(Tree& tree, std::vector<Card> cards, std::vector<std::size_t> children,
                             std::uint32_t oop_invested, std::uint32_t ip_invested, std::uint8_t street) {
    // One child per dealt card.
    KV_ASSERT(cards.size() == children.size(), "1 enfant par carte ({} cartes, {} enfants)", cards.size(),
              children.size());
    tree.nodes.push_back({std::move(children), ChanceNode{street, std::move(cards)}, oop_invested, ip_invested});
    return tree.nodes.size() - 1;
}

std::size_t push_weighted_chance_node(Tree& tree, std::vector<Card> cards, std::vector<std::size_t> children,
                                      std::uint32_t oop_invested, std::uint32_t ip_invested,
                                      std::uint8_t street, std::vector<std::uint32_t> weights) {
    KV_ASSERT(weights.size() == cards.size(), "1 weight par branche ({} poids, {} cartes)", weights.size(),
              cards.size());
    // Zero weights are refused.
    KV_ASSERT(std::find(weights.begin(), weights.end(), 0u) == weights.end(), "weights doivent être > 0");
    const std::size_t index =
        push_chance_node(tree, std::move(cards), std::move(children), oop_invested, ip_invested, street);
    // Keyed by the chance node's own index, which is how walks find the weights.
    tree.chance_weights[index] = std::move(weights);
    return index;
}

std::size_t append_subtree(Tree& tree, const Tree& sub) {
    // Every index in `sub` shifts by `offset`. Because sub's children already precede their
    // parents, the shifted copy keeps that order too.
    const std::size_t offset = tree.nodes.size();
    for (const Node& n : sub.nodes) {
        Node copy = n;
        for (auto& c : copy.children) c += offset;
        tree.nodes.push_back(std::move(copy));
    }
    // Map keys are node indices, so they shift by the same offset.
    for (const auto& [k, w] : sub.chance_weights) tree.chance_weights[k + offset] = w;
    for (const auto& [k, m] : sub.chance_members) tree.chance_members[k + offset] = m;
    // Example: a tree of 10 nodes plus a sub with root 4 gives 14.
    return offset + sub.root;
}

std::uint32_t bet_amount(float size, std::uint32_t pot, std::uint32_t effective_stack) {
    // This test is false for NaN, 0 and negatives alike.
    if (!(size > 0.0f)) return 0;
    // std::round rounds halves away from zero, e.g. 0.5 × 75 = 37.5 gives 38.
    const std::uint32_t chips = saturating_chips(std::round(size * static_cast<float>(pot)));
    return std::min(chips, effective_stack);
}

std::vector<std::uint32_t> river_bet_amounts(const RiverTreeConfig& config) {
    std::vector<std::uint32_t> bets;
    for (float size : config.bet_sizes) {
        const std::uint32_t b = bet_amount(size, config.pot, config.effective_stack);
        // Sizes that round to 0, or any size with a zero stack, give no bet.
        if (b != 0) bets.push_back(b);
    }
    // All-in is added only with chips behind; if it equals a sized bet, sort_unique merges the
    // two.
    if (config.effective_stack != 0 && config.all_in) bets.push_back(config.effective_stack);
    sort_unique(bets);
    return bets;
}

std::size_t build_facing_bet(Tree& tree, std::uint8_t player, std::uint32_t oop_invested,
                             std::uint32_t ip_invested, std::uint32_t raises_left,
                             const RiverTreeConfig& config) {
    // The bet to match is the larger of the two investments.
    const std::uint32_t faced = std::max(oop_invested, ip_invested);
    const std::uint8_t other = player == 0 ? 1 : 0;
    // Folding leaves both investments unchanged, and the opponent wins.
    const std::size_t fold = push_fold_node(tree, other, oop_invested, ip_invested);
    // The call matches `faced`, at most the stack, and goes straight to showdown because the river
    // is the last street.
    const std::uint32_t called = std::min(config.effective_stack, faced);
    const std::size_t call = push_showdown_node(tree, called, called);
    std::vector<Action> actions = {fold_action(), call_action()};
    std::vector<std::size_t> children = {fold, call};
    // Raises are offered only while raises remain and the bet faced is not already all-in.
    if (raises_left != 0 && faced < config.effective_stack) {
        std::vector<std::uint32_t> raises;
        for (float size : config.raise_sizes) {
            if (!(size > 0.0f)) continue;
            // Raise sizes multiply the bet faced, e.g. 2.5 on 40 gives 100, capped at the stack. A
            // raise that does not go above `faced` is dropped.
            const std::uint32_t to = bet_amount(size, faced, config.effective_stack);
            if (to > faced) raises.push_back(to);
        }
        // Here faced < stack, so the all-in always exceeds `faced`.
        if (config.all_in) raises.push_back(config.effective_stack);
        sort_unique(raises);
        for (std::uint32_t to : raises) {
            // Only the raiser's total becomes `to`; the other player's investment stays.
            const std::uint32_t o = player == 0 ? to : oop_invested;
            const std::uint32_t i = player == 1 ? to : ip_invested;
            // The opponent now faces the raise with one raise fewer left. The recursion appends
            // that whole subtree before this node.
            children.push_back(build_facing_bet(tree, other, o, i, raises_left - 1, config));
            actions.push_back(raise_action(to));
        }
    }
    return push_decision_node(tree, player, std::move(actions), std::move(children), oop_invested, ip_invested);
}

Tree build_river_tree(const RiverTreeConfig& config) {
    check_chips_fit(config.pot, config.effective_stack);
    Tree tree;
    tree.starting_pot = config.pot;
    const auto bets = river_bet_amounts(config);
    // Both players check, then showdown with nothing added.
    const std::size_t check_check = push_showdown_node(tree, 0, 0);
    std::vector<std::size_t> ip_children = {check_check};
    // After OOP checks and IP bets b, OOP (0) faces it at (0, b).
    for (std::uint32_t b : bets) ip_children.push_back(build_facing_bet(tree, 0, 0, b, config.max_raises, config));
    std::vector<Action> actions = {check_action()};
    for (std::uint32_t b : bets) actions.push_back(bet_action(b));
    const std::size_t ip_node = push_decision_node(tree, 1, actions, std::move(ip_children), 0, 0);
    std::vector<std::size_t> root_children = {ip_node};
    // OOP bets b and IP faces it at (b, 0).
    for (std::uint32_t b : bets) root_children.push_back(build_facing_bet(tree, 1, b, 0, config.max_raises, config));
    // Both decision nodes share one action list, so their child lists must line up with it.
    tree.root = push_decision_node(tree, 0, std::move(actions), std::move(root_children), 0, 0);
    return tree;
}

std::vector<std::uint32_t> street_bet_amounts(const std::vector<std::uint32_t>& bets, std::uint32_t stack) {
    std::vector<std::uint32_t> out;
    for (std::uint32_t b : bets)
        if (b >= 1 && b <= stack) out.push_back(b);
    sort_unique(out);
    return out;
}

std::vector<ChanceBranch> chance_branches(std::span<const Card> board_cards, std::span<const Card> fixed_set,
                                          std::span<const Card> fixed_cards, bool grouping) {
    std::uint64_t dealt = 0;
    // A bit for each card already on the board.
    for (Card c : board_cards) dealt |= card_mask(c);
    std::vector<ChanceBranch> out;
    if (!grouping) {
        // Every undealt card becomes a weight-1 branch, in ascending index order.
        for (std::size_t idx = 0; idx < 52; ++idx)
            if (!(dealt & (std::uint64_t{1} << idx))) out.push_back({*card_from_index(idx), 1, {}});
        return out;
    }
    for (auto& members : symmetric_card_groups(fixed_set, fixed_cards, dealt)) {
        // An empty group would leave the branch with no representative.
        KV_ASSERT(!members.empty(), "groupe non vide");
        // The representative is the first member, which comes with the identity permutation.
        const Card rep = members.front().first;
        // The weight is the number of cards the group stands for.
        const auto weight = static_cast<std::uint32_t>(members.size());
        out.push_back({rep, weight, std::move(members)});
    }
    // symmetric_card_groups already yields groups by their lowest card; the
    // sort keeps the branch order independent of how groups are produced.
    std::sort(out.begin(), out.end(),
              [](const ChanceBranch& a, const ChanceBranch& b) { return card_index(a.card) < card_index(b.card); });
    return out;
}

std::size_t build_river_layer(Tree& tree, const StreetTreeConfig& config,
                              const std::vector<ChanceBranch>& branches, bool grouping, std::uint32_t pot_at_chance) {
    // Each player's outlay on the turn, as in river_config_at.
    const std::uint32_t d = (pot_at_chance - config.pot) >> 1;
    // Every river of the layer has the same pot and stack: build once, copy.
    const Tree sub = build_river_tree(river_config_at(config, pot_at_chance));
    // Street 1 marks a river card. The investments in each copy rise by d.
    return append_chance_layer(tree, branches, grouping, 1, d,
                               [&](const ChanceBranch&) { return append_subtree(tree, sub); });
}

Tree build_turn_solver_tree(const Board& board, const StreetTreeConfig& config, bool grouping) {
    // Turn solves start from exactly four board cards.
    KV_ASSERT(board.count == 4, "build_turn_solver_tree attend un turn (4 cartes), reçu {}", board.count);
    check_chips_fit(config.pot, config.effective_stack);
    const auto cards = board_span(board);
    // Rivers are grouped only by relabellings that keep the four board cards as a set.
    const auto branches = chance_branches(cards, cards, {}, grouping);
    Tree tree;
    tree.starting_pot = config.pot;
    // The same branch count drives both this estimate and the build, so the nodes are laid down
    // without reallocation.
    tree.nodes.reserve(turn_tree_size(config, branches.size()));
    tree.root = append_turn_tree(tree, config, branches, grouping);
    return tree;
}

std::size_t build_turn_layer(Tree& tree, const FlopTreeConfig& config, const std::vector<ChanceBranch>& branches,
                             const Board& flop, std::uint32_t pot_at_chance, bool grouping) {
    // Each player's outlay on the flop, which lifts every node under this layer.
    const std::uint32_t g = (pot_at_chance - config.pot) >> 1;
    const StreetTreeConfig turn = turn_config_at(config, pot_at_chance);
    const auto flop_cards = board_span(flop);
    // Street 0 marks a turn card.
    return append_chance_layer(tree, branches, grouping, 0, g, [&](const ChanceBranch& b) {
        auto turn_board = make_board(with_card(flop_cards, b.card));
        // A turn card that is already on the flop faults here instead of building a bad board.
        if (!turn_board) fault("turn card distincte du flop: " + debug_string(turn_board.error()));
        // The flop's betting was made on the flop alone: under this turn card
        // only relabellings that keep the flop and fix the turn card are exact.
        const Card fixed[1] = {b.card};
        // The river branches are recomputed for each turn card, since their grouping depends on
        // it.
        const auto rivers = chance_branches(board_span(*turn_board), flop_cards, fixed, grouping);
        return append_turn_tree(tree, turn, rivers, grouping);
    });
}

Tree build_flop_solver_tree(const Board& board, const FlopTreeConfig& config, bool grouping) {
    // Flop solves start from exactly three board cards.
    KV_ASSERT(board.count == 3, "build_flop_solver_tree attend un flop (3 cartes), reçu {}", board.count);
    check_chips_fit(config.pot, config.effective_stack);
    const auto cards = board_span(board);
    // The turn cards are grouped only by relabellings that keep the flop as a set.
    const auto branches = chance_branches(cards, cards, {}, grouping);
    Tree tree;
    tree.starting_pot = config.pot;
    // Room for the largest tree these turn cards can give (at most 48
    // rivers each), so that the nodes are laid down once.
    const auto flop_bets = street_bet_amounts(config.flop_bets, config.effective_stack);
    // The estimate assumes 48 rivers under every turn card, so it is an upper bound even when
    // grouping gives fewer.
    tree.nodes.reserve(street_size(config.pot, flop_bets, [&](std::uint32_t pot_at_chance) {
        return branches.size() * turn_tree_size(turn_config_at(config, pot_at_chance), 48) + 1;
    }));
    // Called after the reserve, so the reserved buffer's address and byte size are what
    // advise_huge_pages receives. The nodes then stay in that buffer because the reserve prevents
    // any reallocation.
    advise_huge_pages(tree.nodes.data(), tree.nodes.capacity() * sizeof(Node));
    tree.root = build_street(tree, config.pot, flop_bets,
                             [&](std::uint32_t pot_at_chance) {
                                 return build_turn_layer(tree, config, branches, board, pot_at_chance, grouping);
                             });
    return tree;
}

}  // namespace kestavo
