/*
 * Builds game trees through the engine's tree API and checks their layout. It covers river trees
 * built from pot-fraction bet and raise sizes, and turn and flop solver trees whose chance nodes
 * deal the next card. Those chance nodes use either one branch per card or branches merged by suit
 * symmetry, with weights and member lists. It also covers the faults raised for bad input.
 * check_invariants states the layout every built tree is held to: children stored before parents,
 * the root last, one child per action or card, and chance weights that match their member lists.
 * Many tests walk by child position, so they rely on action order: check before bet, and fold
 * before call before raise.
 */
#include "engine/tree.h"

#include <numeric>
#include <set>
#include <tuple>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cfr.h"
#include "engine/solver.h"

#include "fault_expect.h"

namespace kestavo {
namespace {

Board board(std::string_view t) { return *parse_board(t); }
Card card(std::string_view t) { return *parse_card(t); }

// Sizes are fractions of the pot; the defaults are a pot of 100 and a stack of 1000.
RiverTreeConfig river(std::vector<float> sizes, std::uint32_t pot = 100, std::uint32_t stack = 1000) {
    RiverTreeConfig c;
    c.bet_sizes = std::move(sizes);
    c.pot = pot;
    c.effective_stack = stack;
    return c;
}

// Both accessors go through at and std::get, so a bad index or a node of another kind throws
// instead of yielding a wrong node.
const DecisionNode& decision(const Tree& t, std::size_t i) { return std::get<DecisionNode>(t.nodes.at(i).kind); }
const ChanceNode& chance(const Tree& t, std::size_t i) { return std::get<ChanceNode>(t.nodes.at(i).kind); }

// Collects the root's Bet amounts in action order, which shows the tests the sorted, deduplicated
// sizes.
std::vector<std::uint32_t> root_bets(const Tree& t) {
    std::vector<std::uint32_t> out;
    for (const Action& a : decision(t, t.root).actions)
        if (a.kind == ActionKind::Bet) out.push_back(a.amount);
    return out;
}

// Every tree invariant the solver relies on.
void check_invariants(const Tree& t) {
    ASSERT_FALSE(t.nodes.empty());
    // The root is the last node and every child index is below its parent's, so nodes are stored
    // children first.
    EXPECT_EQ(t.root, t.nodes.size() - 1);
    for (std::size_t i = 0; i < t.nodes.size(); ++i) {
        const Node& n = t.nodes[i];
        for (std::size_t c : n.children) EXPECT_LT(c, i);
        if (auto* d = std::get_if<DecisionNode>(&n.kind)) {
            EXPECT_EQ(d->actions.size(), n.children.size());
        } else if (auto* ch = std::get_if<ChanceNode>(&n.kind)) {
            EXPECT_EQ(ch->cards.size(), n.children.size());
            // A chance node only sits where both players have put in the same amount.
            EXPECT_EQ(n.oop_invested, n.ip_invested);
            // Weights and member lists exist only for chance nodes built with grouping. Each
            // weight equals its member count, and the first member is the branch card itself under
            // the identity permutation.
            if (auto w = t.chance_weights.find(i); w != t.chance_weights.end()) {
                EXPECT_EQ(w->second.size(), ch->cards.size());
                const auto& members = t.chance_members.at(i);
                ASSERT_EQ(members.size(), ch->cards.size());
                for (std::size_t k = 0; k < members.size(); ++k) {
                    EXPECT_EQ(members[k].size(), w->second[k]);
                    EXPECT_EQ(members[k].front().first, ch->cards[k]);
                    EXPECT_EQ(members[k].front().second, kIdentityPermutation);
                }
            }
        } else {
            EXPECT_TRUE(n.children.empty());
        }
        // Showdowns happen only once both investments are level.
        if (std::holds_alternative<ShowdownNode>(n.kind)) {
            EXPECT_EQ(n.oop_invested, n.ip_invested);
        }
    }
}

// With pot 100 and size 1.0 the only bet is 100, which gives nine nodes. Node 0 is the check-check
// showdown, and nodes 1 to 3 are the fold, call and OOP decision after a check and a bet. Node 4
// is IP after a check, nodes 5 to 7 are the same three for an OOP lead, and node 8 is the root
// choosing check (4) or bet (7).
TEST(RiverTree, OneSizeNodeOrder) {
    const Tree t = build_river_tree(river({1.0f}));
    check_invariants(t);
    ASSERT_EQ(t.nodes.size(), 9u);
    EXPECT_EQ(t.root, 8u);
    EXPECT_EQ(t.starting_pot, 100u);
    EXPECT_TRUE(std::holds_alternative<ShowdownNode>(t.nodes[0].kind));
    // OOP facing IP's bet after a check: fold (winner IP), call showdown, decision.
    EXPECT_EQ(std::get<FoldTerminalNode>(t.nodes[1].kind).winner, 1);
    EXPECT_EQ(t.nodes[1].ip_invested, 100u);
    EXPECT_EQ(t.nodes[2].oop_invested, 100u);
    EXPECT_EQ(decision(t, 3).player, 0);
    EXPECT_EQ(decision(t, 3).actions, (std::vector<Action>{fold_action(), call_action()}));
    EXPECT_EQ(t.nodes[4].children, (std::vector<std::size_t>{0, 3}));
    EXPECT_EQ(decision(t, 4).actions, (std::vector<Action>{check_action(), bet_action(100)}));
    EXPECT_EQ(std::get<FoldTerminalNode>(t.nodes[5].kind).winner, 0);
    EXPECT_EQ(decision(t, 7).player, 1);
    EXPECT_EQ(t.nodes[8].children, (std::vector<std::size_t>{4, 7}));
}

TEST(RiverTree, BetAmounts) {
    struct Case { std::vector<float> sizes; std::uint32_t pot, stack; bool all_in; std::vector<std::uint32_t> bets; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Amounts are size x pot rounded, then sorted, deduplicated and capped at the stack. For
    // example, 0.66 x 550 = 363, 0.333 x 100 = 33.3 rounds to the 33 already present, and 5 x 100
    // and 20 x 100 both cap to 300. Non-positive and NaN sizes drop out, as does any zero amount.
    // all_in adds the stack as a bet unless the stack is zero.
    const Case cases[] = {
        {{}, 100, 1000, false, {}},
        {{0.5f, 1.0f, 2.0f}, 100, 1000, false, {50, 100, 200}},
        {{2.0f, 0.5f}, 100, 1000, false, {50, 200}},                 // sorted
        {{0.33f, 0.333f}, 100, 1000, false, {33}},                   // same amount once
        {{0.0f, -1.0f, nan}, 100, 1000, false, {}},                  // ignored sizes
        {{0.66f}, 550, 1000, false, {363}},
        {{0.005f}, 100, 1000, false, {1}},                           // 0.5 rounds away from zero
        {{1e30f}, 100, 777, false, {777}},                           // past 2^32: the stack
        {{1.0f, 5.0f, 20.0f}, 100, 300, false, {100, 300}},          // clamped to one all-in
        {{1.0f}, 0, 1000, false, {}},                                // pot 0
        {{1.0f}, 0, 1000, true, {1000}},
        {{1.0f}, 100, 0, true, {}},                                  // stack 0: no all-in
        {{0.5f}, 100, 1000, true, {50, 1000}},
    };
    for (const auto& c : cases) {
        RiverTreeConfig cfg = river(c.sizes, c.pot, c.stack);
        cfg.all_in = c.all_in;
        const Tree t = build_river_tree(cfg);
        check_invariants(t);
        EXPECT_EQ(root_bets(t), c.bets) << c.pot << " " << c.stack;
        // Without raise sizes, each bet adds six nodes to the three fixed ones: a fold, a call and
        // a decision for each player's line. One bet therefore gives 9.
        EXPECT_EQ(t.nodes.size(), 3 + 6 * c.bets.size());
    }
}

TEST(RiverTree, AllInCallShowsDownAtTheStack) {
    const Tree t = build_river_tree(river({5.0f}, 100, 300));
    // The 500-chip bet is capped at 300, so the call showdown after a check and a bet holds the
    // whole stack from both players.
    const Node& call = t.nodes[2];
    EXPECT_EQ(call.oop_invested, 300u);
    EXPECT_EQ(call.ip_invested, 300u);
    RiverTreeConfig cfg = river({5.0f}, 100, 300);
    cfg.raise_sizes = {3.0f};
    cfg.max_raises = 2;
    cfg.all_in = true;
    const Tree r = build_river_tree(cfg);
    // Once the bet is all-in, no raise size or all-in can add chips, so only fold and call remain.
    EXPECT_EQ(decision(r, 3).actions.size(), 2u);  // facing an all-in: fold or call only
}

TEST(RiverTree, RaisesWithACap) {
    RiverTreeConfig cfg = river({0.5f}, 100, 1000);
    // Raise sizes multiply the bet faced: 3 x 50 = 150, then 3 x 150 = 450. Sizes of 1.0 or less
    // would not go past the bet faced.
    cfg.raise_sizes = {3.0f, 1.0f, 0.5f};  // 1.0 and below add nothing
    cfg.max_raises = 2;
    const Tree t = build_river_tree(cfg);
    check_invariants(t);
    // OOP facing IP's bet of 50: fold, call, raise to 150.
    const std::size_t ip_after_check = t.nodes[t.root].children[0];
    // Child 1 of IP's node after a check is the bet. In the facing node, child 2 is the raise.
    const std::size_t oop_facing = t.nodes[ip_after_check].children[1];
    const auto& d = decision(t, oop_facing);
    ASSERT_EQ(d.actions, (std::vector<Action>{fold_action(), call_action(), raise_action(150)}));
    // IP facing the raise: one raise left, to 450.
    const std::size_t ip_facing = t.nodes[oop_facing].children[2];
    EXPECT_EQ(decision(t, ip_facing).player, 1);
    ASSERT_EQ(decision(t, ip_facing).actions, (std::vector<Action>{fold_action(), call_action(), raise_action(450)}));
    EXPECT_EQ(t.nodes[ip_facing].oop_invested, 150u);
    EXPECT_EQ(t.nodes[ip_facing].ip_invested, 50u);
    // OOP facing the re-raise: the cap is reached.
    const std::size_t last = t.nodes[ip_facing].children[2];
    // After two raises the cap leaves only fold and call; the call brings OOP to 450, and a fold
    // hands the pot to IP.
    EXPECT_EQ(decision(t, last).actions.size(), 2u);
    EXPECT_EQ(t.nodes[t.nodes[last].children[1]].oop_invested, 450u);  // the call
    EXPECT_EQ(std::get<FoldTerminalNode>(t.nodes[t.nodes[last].children[0]].kind).winner, 1);

    // With a cap of one, IP facing OOP's raise already has only fold and call.
    cfg.max_raises = 1;
    const Tree one = build_river_tree(cfg);
    const std::size_t f = one.nodes[one.nodes[one.root].children[0]].children[1];
    EXPECT_EQ(decision(one, one.nodes[f].children[2]).actions.size(), 2u);
}

TEST(Tree, PushFaults) {
    Tree t;
    // rfind at position 0 tests that the message starts with the given text. The push helpers
    // check that children match actions or cards, that weights match branches, and that no weight
    // is zero.
    EXPECT_EQ(fault_message([&] { push_decision_node(t, 0, {check_action(), bet_action(5)}, {0}, 0, 0); })
                  .rfind("1 enfant par action", 0),
              0u);
    EXPECT_EQ(fault_message([&] { push_chance_node(t, {card("Ah")}, {}, 0, 0, 1); }).rfind("1 enfant par carte", 0), 0u);
    EXPECT_EQ(fault_message([&] { push_weighted_chance_node(t, {card("Ah")}, {0}, 0, 0, 1, {1, 2}); })
                  .rfind("1 weight par branche", 0),
              0u);
    EXPECT_EQ(fault_message([&] { push_weighted_chance_node(t, {card("Ah")}, {0}, 0, 0, 1, {0}); }),
              "weights doivent être > 0");
}

TEST(Tree, AppendSubtreeOffsetsEverything) {
    Tree t = build_river_tree(river({1.0f}));
    StreetTreeConfig cfg;
    cfg.pot = 100;
    cfg.effective_stack = 500;
    cfg.bet_sizes = {1.0f};
    const Tree turn = build_turn_solver_tree(board("AhKhQd2d"), cfg, true);
    const std::size_t before = t.nodes.size();
    // append_subtree places the other tree's nodes after the existing ones and shifts child
    // indices and chance-map keys by the old node count, returning the shifted root.
    const std::size_t root = append_subtree(t, turn);
    EXPECT_EQ(root, before + turn.root);
    EXPECT_EQ(t.chance_weights.at(before + turn.root), turn.chance_weights.at(turn.root));
    // The river tree has no chance maps, so after the append the map sizes equal the turn tree's.
    EXPECT_EQ(t.chance_members.size(), turn.chance_members.size());
    EXPECT_EQ(t.nodes[root].children.front(), turn.nodes[turn.root].children.front() + before);
}

// Turn bets are chip amounts, while bet_sizes stay pot fractions for the rivers below.
StreetTreeConfig turn_config(std::vector<std::uint32_t> bets, std::uint32_t stack = 1000) {
    StreetTreeConfig c;
    c.turn_bets = std::move(bets);
    c.bet_sizes = {1.0f};
    c.pot = 100;
    c.effective_stack = stack;
    return c;
}

TEST(TurnTree, NoTurnBetMakesTheRiverChanceTheRoot) {
    // A zero bet and one above the 1000 stack are both dropped, leaving no turn action. The root
    // is then the river chance node: 48 rivers times a nine-node river tree, plus the chance node,
    // gives 433 nodes.
    for (auto bets : {std::vector<std::uint32_t>{}, std::vector<std::uint32_t>{0, 2000}}) {
        const Tree t = build_turn_solver_tree(board("AhKsQd2c"), turn_config(bets), true);
        check_invariants(t);
        const auto& ch = chance(t, t.root);
        EXPECT_EQ(ch.street, 1);
        ASSERT_EQ(ch.cards.size(), 48u);  // nothing interchangeable
        // Branches follow card index, rank first and then suit, skipping board cards. With 2c on
        // the board, index 3 is 3c, after 2d, 2h and 2s.
        EXPECT_EQ(format_card(ch.cards[0]), "2d");
        EXPECT_EQ(format_card(ch.cards[1]), "2h");
        EXPECT_EQ(format_card(ch.cards[3]), "3c");
        for (auto w : t.chance_weights.at(t.root)) EXPECT_EQ(w, 1u);
        EXPECT_EQ(t.nodes.size(), 48u * 9 + 1);
    }
}

TEST(TurnTree, BranchesWithAndWithoutGrouping) {
    // With four hearts on board, a triple stands for the three other suits of each rank, plus a
    // single heart for the nine ranks whose heart is off the board. That gives 13 + 9 = 22
    // branches weighing 13 x 3 + 9 = 48.
    const Tree g = build_turn_solver_tree(board("AhKhQh2h"), turn_config({}), true);
    const auto& w = g.chance_weights.at(g.root);
    EXPECT_EQ(w.size(), 22u);
    EXPECT_EQ(std::accumulate(w.begin(), w.end(), 0u), 48u);
    // 2h is on the board: 2c stands for 2c, 2d and 2s; then 3c for three
    // cards and 3h for itself.
    EXPECT_EQ(format_card(chance(g, g.root).cards[0]), "2c");
    EXPECT_EQ(w[0], 3u);
    EXPECT_EQ(format_card(chance(g, g.root).cards[1]), "3c");
    EXPECT_EQ(format_card(chance(g, g.root).cards[2]), "3h");
    EXPECT_EQ(w[2], 1u);
    // Without grouping, every river is its own branch and neither chance map is filled.
    const Tree u = build_turn_solver_tree(board("AhKhQh2h"), turn_config({}), false);
    EXPECT_EQ(chance(u, u.root).cards.size(), 48u);
    EXPECT_TRUE(u.chance_weights.empty());
    EXPECT_TRUE(u.chance_members.empty());
}

TEST(TurnTree, NodeOrderWithBets) {
    // Turn bets {50, 50, 20} become 20 and 50 at the root.
    const Tree t = build_turn_solver_tree(board("AhKsQd2c"), turn_config({50, 50, 20}), true);
    check_invariants(t);
    EXPECT_EQ(root_bets(t), (std::vector<std::uint32_t>{20, 50}));
    const auto& root = t.nodes[t.root];
    const std::size_t ip_node = root.children[0];
    EXPECT_EQ(decision(t, ip_node).player, 1);
    // IP's first child is the check-check river layer at the pot.
    const std::size_t cc = t.nodes[ip_node].children[0];
    EXPECT_EQ(t.nodes[cc].oop_invested, 0u);
    // After a turn bet of 20 and a call the river layer carries 20 each and
    // its rivers play a pot of 140 with the stack less 20.
    const std::size_t oop_facing = t.nodes[ip_node].children[1];
    EXPECT_EQ(decision(t, oop_facing).actions, (std::vector<Action>{fold_action(), call_action()}));
    const std::size_t layer = t.nodes[oop_facing].children[1];
    EXPECT_EQ(t.nodes[layer].oop_invested, 20u);
    const std::size_t river_root = t.nodes[layer].children[0];
    // Pot 100 plus 20 from each player is 140, so the river's pot-sized bet is 140, and river
    // nodes keep the turn investment of 20.
    EXPECT_EQ(decision(t, river_root).actions[1], bet_action(140));
    EXPECT_EQ(t.nodes[river_root].oop_invested, 20u);
    EXPECT_EQ(std::get<FoldTerminalNode>(t.nodes[t.nodes[oop_facing].children[0]].kind).winner, 1);
    // Root child 1 is OOP's lead, so the node below it is IP's.
    EXPECT_EQ(decision(t, root.children[1]).player, 1);  // IP facing OOP's lead of 20
}

TEST(TurnTree, TurnBetOfTheWholeStackLeavesCheckDownRivers) {
    // A 300 turn bet with a 300 stack leaves no chips once called, so every river root below has a
    // single action. On the check-check line the river root still has check and a bet.
    const Tree t = build_turn_solver_tree(board("AhKsQd2c"), turn_config({300}, 300), true);
    check_invariants(t);
    const std::size_t oop_facing = t.nodes[t.nodes[t.root].children[0]].children[1];
    const std::size_t layer = t.nodes[oop_facing].children[1];
    for (std::size_t r : t.nodes[layer].children) EXPECT_EQ(decision(t, r).actions.size(), 1u);
    const std::size_t cc = t.nodes[t.nodes[t.root].children[0]].children[0];
    EXPECT_EQ(decision(t, t.nodes[cc].children[0]).actions.size(), 2u);
}

TEST(Trees, BoardSizeFaults) {
    // Each street builder requires its own board size and reports the count it received.
    EXPECT_EQ(fault_message([] { build_turn_solver_tree(board("AhKsQd2c7h"), turn_config({}), true); }),
              "build_turn_solver_tree attend un turn (4 cartes), reçu 5");
    EXPECT_EQ(fault_message([] { build_flop_solver_tree(board("AhKsQd2c"), FlopTreeConfig{}, true); }),
              "build_flop_solver_tree attend un flop (3 cartes), reçu 4");
}

TEST(Trees, ChipsPast32BitsFault) {
    // No player puts in more than the stack: pot + 2 x stack is the largest
    // pot a line reaches, and it must fit in 32 bits.
    constexpr std::uint32_t third = 1431655765;  // 3 x third = 2^32 - 1
    // Here 3 x 1431655765 = 2^32 - 1, so pot third with stack third fits exactly. Stack third + 1
    // gives third + 2(third + 1) = 2^32 + 1, and pot third + 2 also gives 2^32 + 1, so both fault
    // in all three builders.
    for (const auto& [pot, stack, faults] : {std::tuple{third, third, false}, std::tuple{third, third + 1, true},
                                             std::tuple{third + 2, third, true}}) {
        StreetTreeConfig turn = turn_config({});
        turn.pot = pot;
        turn.effective_stack = stack;
        FlopTreeConfig flop;
        flop.pot = pot;
        flop.effective_stack = stack;
        const std::string messages[] = {
            fault_message([&] { build_river_tree(river({1.0f}, pot, stack)); }),
            fault_message([&] { build_turn_solver_tree(board("AhKsQd2c"), turn, true); }),
            fault_message([&] { build_flop_solver_tree(board("AhKsQd"), flop, true); }),
        };
        // An empty message means the call returned without a fault.
        const std::string expected =
            faults ? fmt::format("pot + 2 x stack au-delà de 32 bits : pot {}, stack {}", pot, stack) : "";
        for (const std::string& m : messages) EXPECT_EQ(m, expected) << pot << " " << stack;
    }
}

TEST(Trees, TheSizeLimitsFillANodeAndNoMore) {
    const RangeWeights aces = *parse_range("AA"), kings = *parse_range("KK");
    for (const bool all_in : {false, true}) {
        // Every size its own chip amount: bets of 1, 2, ... chips, raises to
        // 2, 3, ... times the bet faced.
        RiverTreeConfig cfg = river({}, 100, 1'000'000);
        // With a pot of 100 and a stack of a million, size 0.01 x i rounds to i chips, so no two
        // sizes merge and none is capped.
        cfg.all_in = all_in;
        cfg.max_raises = 1;
        for (std::size_t i = 1; i <= max_bet_sizes(all_in); ++i) cfg.bet_sizes.push_back(0.01f * static_cast<float>(i));
        for (std::size_t i = 0; i < max_raise_sizes(all_in); ++i) cfg.raise_sizes.push_back(2.0f + static_cast<float>(i));
        const Tree t = build_river_tree(cfg);
        check_invariants(t);
        // Check plus max_bet_sizes(false) = 63 bets gives 64 actions, which the root must reach.
        // With all_in on, the all-in takes one of those slots. IP facing a bet is filled the same
        // way, for example fold, call, 61 raises and the all-in.
        EXPECT_EQ(decision(t, t.root).actions.size(), kMaxNodeActions);
        EXPECT_EQ(decision(t, t.nodes[t.root].children[1]).actions.size(), kMaxNodeActions);  // IP facing a bet
        // The walks take nodes that full.
        Solver solver = create_solver(t, board("AhKsQd2c7h"), aces, kings);
        cfr_iteration(solver);

        // One extra bet size or raise size puts a node one action past the limit, and the builder
        // faults with that count.
        const std::string too_many = fmt::format("trop d'actions : {}", kMaxNodeActions + 1);
        RiverTreeConfig more_bets = cfg;
        more_bets.bet_sizes.push_back(0.99f);
        EXPECT_EQ(fault_message([&] { build_river_tree(more_bets); }), too_many) << all_in;
        RiverTreeConfig more_raises = cfg;
        more_raises.raise_sizes.push_back(99.0f);
        EXPECT_EQ(fault_message([&] { build_river_tree(more_raises); }), too_many) << all_in;
    }
    EXPECT_EQ(max_bet_sizes(false), 63u);
    EXPECT_EQ(max_raise_sizes(true), 61u);
}

// Flop bets of 50 and turn bets of 100 chips, with rivers sized at the pot.
FlopTreeConfig flop_config() {
    FlopTreeConfig c;
    c.flop_bets = {50};
    c.turn_bets = {100};
    c.bet_sizes = {1.0f};
    c.pot = 100;
    c.effective_stack = 1000;
    return c;
}

TEST(FlopTree, MonotoneFlopGroupsTurnsAndRivers) {
    // On AhKhQh the 49 turns merge into 23 branches: 10 single hearts and a triple for each of 13
    // ranks.
    const Tree t = build_flop_solver_tree(board("AhKhQh"), flop_config(), true);
    check_invariants(t);
    std::size_t turn_nodes = 0;
    for (std::size_t i = 0; i < t.nodes.size(); ++i) {
        auto* ch = std::get_if<ChanceNode>(&t.nodes[i].kind);
        // Street 0 marks a chance node that deals the turn; each betting line that reaches the
        // turn has one.
        if (!ch || ch->street != 0) continue;
        ++turn_nodes;
        const auto& w = t.chance_weights.at(i);
        EXPECT_EQ(w.size(), 23u);
        EXPECT_EQ(std::accumulate(w.begin(), w.end(), 0u), 49u);
        // Below the turn 2c only diamonds and spades are interchangeable.
        ASSERT_EQ(format_card(ch->cards[0]), "2c");
        const std::size_t turn_tree = t.nodes[i].children[0];
        // From the first turn branch, child 0 of the turn root and then child 0 of IP's node give
        // the check-check river layer.
        const std::size_t river_layer = t.nodes[t.nodes[turn_tree].children[0]].children[0];
        const auto& rw = t.chance_weights.at(river_layer);
        // The river layer spreads 48 cards: the deck less the flop and the turn.
        EXPECT_EQ(std::accumulate(rw.begin(), rw.end(), 0u), 48u);
        const auto& rc = chance(t, river_layer).cards;
        EXPECT_EQ(format_card(rc[0]), "2d");
        EXPECT_EQ(rw[0], 2u);  // 2d stands for 2d and 2s
        EXPECT_EQ(format_card(rc[1]), "2h");
    }
    EXPECT_EQ(turn_nodes, 3u);  // check-check and two bet-call lines
}

TEST(FlopTree, RainbowFlopHasNoMerges) {
    const Tree t = build_flop_solver_tree(board("AhKsQd"), flop_config(), true);
    check_invariants(t);
    // The root's check, then IP's check, leads to the turn chance layer with one branch for each
    // of the 49 turns.
    const auto& w = t.chance_weights.at(t.nodes[t.nodes[t.root].children[0]].children[0]);
    EXPECT_EQ(w.size(), 49u);
    const Tree u = build_flop_solver_tree(board("AhKsQd"), flop_config(), false);
    EXPECT_TRUE(u.chance_weights.empty());
    // Three different ranks in three suits pin every suit: grouping merges nothing.
    EXPECT_EQ(t.nodes.size(), u.nodes.size());
}

// Brute force: rivers under a flop tree's turn card are merged exactly when a
// relabelling that keeps the flop (as a set) and fixes the turn card maps one
// onto the other.
TEST(FlopTree, RiverGroupsUnderATurnAreExactOrbits) {
    const char* flops[] = {"2c2d3c", "AhKhQh", "AhKhQd", "7c7d7h", "2c3d4h", "9s8s2d", "TcTdJh"};
    // The flops mix pairs, trips, monotone, two-tone and rainbow textures, and every turn off each
    // flop is tried.
    for (const char* f : flops) {
        const Board flop = board(f);
        const auto fc = board_span(flop);
        for (std::size_t t = 0; t < 52; ++t) {
            const Card turn = *card_from_index(t);
            if (board_contains(flop, turn)) continue;
            std::vector<Card> turn_board(fc.begin(), fc.end());
            turn_board.push_back(turn);
            const Card fixed[1] = {turn};
            const auto branches = chance_branches(turn_board, fc, fixed, true);
            // group maps each card index to its branch; -1 marks the flop and turn cards that no
            // branch deals.
            std::vector<int> group(52, -1);
            for (std::size_t g = 0; g < branches.size(); ++g)
                for (const auto& [m, p] : branches[g].members) group[card_index(m)] = static_cast<int>(g);
            for (std::size_t a = 0; a < 52; ++a) {
                for (std::size_t b = 0; b < 52; ++b) {
                    if (group[a] < 0 || group[b] < 0) continue;
                    bool related = false;
                    for (const auto& p : suit_permutations()) {
                        std::uint64_t image = 0;
                        for (Card x : fc) image |= card_mask(permute_card(x, p));
                        // A permutation counts only if it maps the flop onto itself as a set and
                        // leaves the turn card in place. a and b are related when any such
                        // permutation sends a to b.
                        if (image != board_mask(flop) || permute_card(turn, p) != turn) continue;
                        related = related || card_index(permute_card(*card_from_index(a), p)) == b;
                    }
                    EXPECT_EQ(related, group[a] == group[b]) << f << " turn " << format_card(turn);
                }
            }
        }
    }
    // The case that grouping by the four-card board alone gets wrong.
    const Card fixed[1] = {card("2h")};
    const std::vector<Card> tb = {card("2c"), card("2d"), card("3c"), card("2h")};
    const auto flop = board("2c2d3c");
    // Only the identity keeps 2c2d3c as a set while fixing 2h: swapping c and d would move 3c, and
    // swapping h and s would move 2h. So every river must stay alone with weight 1.
    for (const auto& b : chance_branches(tb, board_span(flop), fixed, true))
        EXPECT_EQ(b.weight, 1u) << format_card(b.card);
}

}  // namespace
}  // namespace kestavo
