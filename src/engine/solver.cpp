#include "engine/solver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <unordered_set>

#include "core/fault.h"
#include "core/pool.h"

#include <oneapi/tbb/enumerable_thread_specific.h>
#include "engine/evaluator.h"
#include "engine/suits.h"

namespace kestavo {

namespace {

using detail::FlatKind;
using detail::FlatNode;

// 64-bit tables (regrets, strategy sums and current strategies) while they
// fit in 256 MiB. Beyond, 32-bit tables only while they fit in 128 MiB: on
// larger trees the walk costs the same with 16-bit tables, which take half
// the memory.
constexpr std::size_t kWideBudget = std::size_t{256} << 20;
constexpr std::size_t kNarrowBudget = std::size_t{128} << 20;

// Below this many nodes (a river tree, a turn tree) the parts of a solver are
// built one after the other: tasks would cost more than they save.
constexpr std::size_t kParallelBuildNodes = 20000;

struct TableSize {
    std::size_t entries = 0;  // combos x actions over the decision nodes
    std::size_t runs = 0;     // actions over the decision nodes
};

TableSize table_size(const Tree& tree, std::size_t n_oop, std::size_t n_ip) {
    TableSize t;
    for (const Node& n : tree.nodes)
        if (const auto* d = std::get_if<DecisionNode>(&n.kind)) {
            t.entries += d->actions.size() * (d->player == 0 ? n_oop : n_ip);
            t.runs += d->actions.size();
        }
    return t;
}

std::size_t table_bytes(const TableSize& t, TableWidth width) {
    switch (width) {
        case TableWidth::Wide: return t.entries * 3 * sizeof(double);
        case TableWidth::Narrow: return t.entries * 2 * sizeof(float);
        case TableWidth::Compact: return t.entries * 2 * sizeof(std::uint16_t) + t.runs * 2 * sizeof(float);
        case TableWidth::Auto: break;
    }
    fault("largeur de table non résolue");
}

TableWidth resolve_width(const TableSize& t, TableWidth width) {
    if (width != TableWidth::Auto) return width;
    if (table_bytes(t, TableWidth::Wide) <= kWideBudget) return TableWidth::Wide;
    if (table_bytes(t, TableWidth::Narrow) <= kNarrowBudget) return TableWidth::Narrow;
    return TableWidth::Compact;
}

// Card indices of a non-empty mask (kept below 64 for an empty one).
std::uint8_t lowest_card(std::uint64_t mask) { return static_cast<std::uint8_t>(std::countr_zero(mask) & 63); }
std::uint8_t highest_card(std::uint64_t mask) { return static_cast<std::uint8_t>((63 - std::countl_zero(mask)) & 63); }

struct Meetable {
    std::vector<double> weight;
    std::vector<std::uint64_t> count;
};

// For each of `mine`, the total weight and number of `theirs` that share no
// card with it: all of theirs less those holding one of its two cards (their
// copy of the very same combo is taken off twice, so it comes back once).
Meetable meetable_weights(const std::vector<SolverCombo>& mine, const std::vector<SolverCombo>& theirs) {
    double total = 0, per_card[52] = {};
    std::uint64_t total_count = 0, per_card_count[52] = {};
    std::vector<double> same(kComboCount, 0.0);
    std::vector<std::uint8_t> same_count(kComboCount, 0);
    for (const auto& c : theirs) {
        total += c.weight;
        ++total_count;
        for (std::uint8_t card : {lowest_card(c.mask), highest_card(c.mask)}) {
            per_card[card] += c.weight;
            ++per_card_count[card];
        }
        same[c.combo] = c.weight;
        same_count[c.combo] = 1;
    }
    Meetable m{std::vector<double>(mine.size(), 0.0), std::vector<std::uint64_t>(mine.size(), 0)};
    for (std::size_t i = 0; i < mine.size(); ++i) {
        const std::uint8_t a = lowest_card(mine[i].mask), b = highest_card(mine[i].mask);
        m.count[i] = total_count - per_card_count[a] - per_card_count[b] + same_count[mine[i].combo];
        if (m.count[i] == 0) continue;
        double w = total - per_card[a] - per_card[b] + same[mine[i].combo];
        if (!(w > 0)) {
            // Rounding ate a tiny weight: add it up directly.
            w = 0;
            for (const auto& c : theirs)
                if (!(c.mask & mine[i].mask)) w += c.weight;
        }
        m.weight[i] = w;
    }
    return m;
}

// Collects the turn and river cards of the chance nodes in order of first
// appearance, and checks that none of them is on the board.
void index_chance_cards(Solver& s) {
    std::vector<Card> rivers, turns;
    const bool flop = s.board.count == 3;
    for (const Node& n : s.tree.nodes) {
        const auto* ch = std::get_if<ChanceNode>(&n.kind);
        if (!ch) continue;
        auto& list = (!flop || ch->street == 1) ? rivers : turns;
        for (Card c : ch->cards)
            if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
    }
    auto check = [&](Card c, const char* what) {
        std::vector<Card> cards(board_span(s.board).begin(), board_span(s.board).end());
        cards.push_back(c);
        auto b = make_board(cards);
        if (!b) fault(std::string(what) + ": " + debug_string(b.error()));
    };
    for (std::size_t i = 0; i < turns.size(); ++i) {
        check(turns[i], "turn card distincte du flop");
        s.turn_card_index[turns[i].bits] = i;
    }
    for (std::size_t i = 0; i < rivers.size(); ++i) {
        if (s.board.count == 4) check(rivers[i], "river card distincte du turn board");
        s.river_card_index[rivers[i].bits] = i;
    }
}

// Fills the strength order of one five-card board (the solver's board plus
// the cards of `extra`) into its run of SolverLayout::ranked.
void rank_combos(const Board& board5, const Solver& s, std::uint64_t extra, const detail::ShowdownOrder& order,
                 detail::RankedCombo* ranked) {
    const BoardRanks ranks = board_ranks(board5);
    // Hand value and position in one key: sorted, equal hands keep list order.
    std::array<std::uint64_t, kComboCount> keys[2];
    std::size_t count[2] = {0, 0};
    for (int p = 0; p < 2; ++p) {
        const auto& combos = p == 0 ? s.oop_combos : s.ip_combos;
        for (std::size_t i = 0; i < combos.size(); ++i) {
            const auto& c = combos[i];
            if (c.mask & extra) continue;
            const Card hi = *card_from_index(highest_card(c.mask));
            const Card lo = *card_from_index(lowest_card(c.mask));
            keys[p][count[p]++] = std::uint64_t{evaluate_on(ranks, hi, lo)} << 16 | i;
        }
        KV_ASSERT(count[p] == order.size[p], "board de showdown : {} combos au lieu de {}", count[p], order.size[p]);
        std::sort(keys[p].begin(), keys[p].begin() + static_cast<std::ptrdiff_t>(count[p]));
    }
    // Dense ranks over both lists, merged by value.
    std::size_t i = 0, j = 0;
    std::uint32_t rank = 0;
    bool any = false;
    std::uint64_t last = 0;
    while (i < count[0] || j < count[1]) {
        const bool take_oop = j == count[1] || (i < count[0] && (keys[0][i] >> 16) <= (keys[1][j] >> 16));
        const std::uint64_t key = take_oop ? keys[0][i] : keys[1][j];
        if (any && last < (key >> 16)) ++rank;
        any = true;
        last = key >> 16;
        KV_ASSERT(rank < 65536, "trop de mains distinctes : {}", rank);
        const detail::RankedCombo r{static_cast<std::uint16_t>(key & 0xffff), static_cast<std::uint16_t>(rank)};
        if (take_oop) ranked[order.begin[0] + i++] = r;
        else ranked[order.begin[1] + j++] = r;
    }
}

// The flat copy of every node the walks read: kind, player, children and
// investments.
void flatten_nodes(Solver& s) {
    auto& L = s.layout;
    const Tree& t = s.tree;
    const std::size_t n_nodes = t.nodes.size();
    L.nodes.assign(n_nodes, FlatNode{FlatKind::Showdown, 0, false, false, 0, 0, -1, {0, 0}, 0});
    L.children.clear();
    std::size_t child_total = 0;
    for (const Node& n : t.nodes) child_total += n.children.size();
    L.children.reserve(child_total);
    for (std::size_t i = 0; i < n_nodes; ++i) {
        const Node& n = t.nodes[i];
        FlatNode& f = L.nodes[i];
        f.first_child = static_cast<std::uint32_t>(L.children.size());
        f.child_count = static_cast<std::uint32_t>(n.children.size());
        f.invested[0] = n.oop_invested;
        f.invested[1] = n.ip_invested;
        for (std::size_t c : n.children) {
            KV_ASSERT(c < n_nodes, "indice de nœud hors plage : {}", c);
            L.children.push_back(static_cast<std::uint32_t>(c));
        }
        if (const auto* d = std::get_if<DecisionNode>(&n.kind)) {
            f.kind = FlatKind::Decision;
            f.player = d->player;
        } else if (std::holds_alternative<ShowdownNode>(n.kind)) {
            f.kind = FlatKind::Showdown;
        } else if (const auto* fo = std::get_if<FoldTerminalNode>(&n.kind)) {
            f.kind = FlatKind::Fold;
            f.player = fo->winner;
        } else {
            f.kind = FlatKind::Chance;
        }
    }
}

// The rest of the walks' layout, once the flat nodes, the decision tables
// and the subtree spans are there: per node its context (cards dealt since
// the root, the five-card board of its showdowns), chance nodes with their
// factor, groups and whether they split over the pool, the boards' strength
// orders and the per-combo data.
void build_layout(Solver& s) {
    auto& L = s.layout;
    const Tree& t = s.tree;
    const std::size_t n_nodes = t.nodes.size();

    // Permutation ids used by grouped chance nodes.
    std::vector<bool> perm_used(24, false);
    auto perm_id = [](const SuitPermutation& p) {
        const auto& all = suit_permutations();
        return static_cast<std::uint8_t>(std::find(all.begin(), all.end(), p) - all.begin());
    };

    // From the root down (parents have higher indices than their children):
    // dealt cards and split permission per node, chance nodes and their
    // branches, and an id per five-card board the terminals reach.
    const std::uint64_t board_mask_root = board_mask(s.board);
    // Board ids by the (at most two) cards dealt since the root, lowest first.
    std::vector<std::int32_t> board_ids(53 * 53, -1);
    auto board_key = [](std::uint64_t dealt) {
        const std::size_t lo = dealt ? static_cast<std::size_t>(std::countr_zero(dealt)) : 52;
        const std::uint64_t rest = dealt & (dealt - 1);
        const std::size_t hi = rest ? static_cast<std::size_t>(std::countr_zero(rest)) : 52;
        return lo * 53 + hi;
    };
    std::vector<std::uint64_t> order_masks;
    std::vector<std::uint8_t> state(n_nodes, 0);  // bit 0 reached, bit 1 split allowed
    if (n_nodes > 0) state[t.root] = 3;
    L.chances.clear();
    L.branches.clear();
    L.member_perms.clear();
    L.max_branches = 0;
    for (std::size_t node = n_nodes; node-- > 0;) {
        if (!(state[node] & 1)) continue;
        const bool split_allowed = state[node] & 2;
        FlatNode& f = L.nodes[node];
        const Node& n = t.nodes[node];
        const std::uint64_t dealt = f.dealt;
        auto reach = [&](std::size_t child, std::uint64_t child_dealt, bool split) {
            KV_ASSERT(!(state[child] & 1), "nœud atteint deux fois : {}", child);
            state[child] = static_cast<std::uint8_t>(1 | (split ? 2 : 0));
            L.nodes[child].dealt = child_dealt;
        };
        if (f.kind == FlatKind::Showdown || f.kind == FlatKind::Fold) {
            if (std::popcount(board_mask_root | dealt) == 5 && std::popcount(dealt) <= 2) {
                std::int32_t& id = board_ids[board_key(dealt)];
                if (id < 0) {
                    id = static_cast<std::int32_t>(order_masks.size());
                    order_masks.push_back(dealt);
                }
                f.index = id;
            }
        } else if (f.kind == FlatKind::Decision) {
            f.parallel_children = split_allowed;  // narrowed below to nodes with a chance node under them
            for (std::size_t c : n.children) reach(c, dealt, split_allowed);
        } else {
            const auto& ch = std::get<ChanceNode>(n.kind);
            const std::size_t branch_count = std::min(ch.cards.size(), n.children.size());
            const auto weights = t.chance_weights.find(node);
            const auto members = t.chance_members.find(node);
            double total = 0;
            detail::ChanceInfo info{0, static_cast<std::uint32_t>(L.branches.size()), 0, split_allowed};
            for (std::size_t k = 0; k < ch.cards.size(); ++k)
                total += weights != t.chance_weights.end() ? static_cast<double>(weights->second.at(k)) : 1.0;
            KV_ASSERT(total > 4, "nœud chance avec trop peu de cartes : {}", total);
            info.factor = 1.0 / (total - 4.0);
            for (std::size_t k = 0; k < branch_count; ++k) {
                detail::ChanceBranchInfo b{card_mask(ch.cards[k]), static_cast<std::uint32_t>(L.member_perms.size()),
                                           0, 0, 0, 0};
                if (members != t.chance_members.end()) {
                    const auto& list = members->second.at(k);
                    KV_ASSERT(!list.empty() && list.front().first == ch.cards[k], "groupe non vide");
                    for (std::size_t m = 1; m < list.size(); ++m) {
                        const std::uint8_t id = perm_id(list[m].second);
                        KV_ASSERT(id < 24, "permutation de couleurs inconnue");
                        perm_used[id] = true;
                        L.member_perms.push_back(id);
                    }
                }
                b.member_end = static_cast<std::uint32_t>(L.member_perms.size());
                L.branches.push_back(b);
                reach(n.children[k], dealt | card_mask(ch.cards[k]), false);
            }
            info.branch_end = static_cast<std::uint32_t>(L.branches.size());
            f.index = static_cast<std::int32_t>(L.chances.size());
            L.chances.push_back(info);
            L.max_branches = std::max(L.max_branches, branch_count);
        }
    }

    // The boards' strength orders (themselves spread over the pool) while
    // the rest is laid out.
    auto orders = [&] {
        // Strength orders of every five-card board the showdowns reach, in one
        // array: first the size of each board's runs, then each board on its own.
        L.orders.assign(order_masks.size(), detail::ShowdownOrder{});
        std::size_t ranked_total = 0;
        for (std::size_t b = 0; b < order_masks.size(); ++b) {
            for (int p = 0; p < 2; ++p) {
                std::uint32_t live = 0;
                for (const auto& c : p == 0 ? s.oop_combos : s.ip_combos) live += (c.mask & order_masks[b]) ? 0 : 1;
                L.orders[b].begin[p] = static_cast<std::uint32_t>(ranked_total);
                L.orders[b].size[p] = live;
                ranked_total += live;
            }
        }
        KV_ASSERT(ranked_total < (std::size_t{1} << 32), "trop de combos classés : {}", ranked_total);
        L.ranked.resize(ranked_total);
        parallel_for(order_masks.size(), [&](std::size_t b) {
            std::vector<Card> cards(board_span(s.board).begin(), board_span(s.board).end());
            for (std::uint64_t m = order_masks[b]; m; m &= m - 1) cards.push_back(*card_from_index(lowest_card(m)));
            auto b5 = make_board(cards);
            if (!b5) fault("board de showdown : " + debug_string(b5.error()));
            rank_combos(*b5, s, order_masks[b], L.orders[b], L.ranked.data());
        });
    };
    auto everything_else = [&] {
        // Where each chance branch's tables lie: one run of entries per
        // subtree, OOP's part first on a river board.
        for (std::size_t i = 0; i < n_nodes; ++i) {
            const FlatNode& f = L.nodes[i];
            if (f.kind != FlatKind::Chance) continue;
            const auto& info = L.chances[static_cast<std::size_t>(f.index)];
            for (std::uint32_t k = 0; k < info.branch_end - info.branch_begin; ++k) {
                const auto [lo, hi] = s.subtree_spans[L.children[f.first_child + k]];
                std::size_t begin = SIZE_MAX, end = 0, split = SIZE_MAX;
                for (std::size_t j = lo; j <= hi; ++j) {
                    const auto& dt = s.decision_tables[j];
                    if (!dt) continue;
                    begin = std::min(begin, dt->offset);
                    end = std::max(end, dt->offset + std::size_t{dt->action_count} * dt->combo_count);
                    if (dt->player == 1) split = std::min(split, dt->offset);
                }
                auto& b = L.branches[info.branch_begin + k];
                b.table_begin = begin == SIZE_MAX ? 0 : begin;
                b.table_end = std::max(b.table_begin, end);
                b.table_split = std::clamp(split, b.table_begin, b.table_end);
            }
        }

        // Children run as tasks only where a chance node lies below: elsewhere the
        // subtrees are too small to be worth a task.
        {
            std::vector<bool> chance_below(n_nodes, false);
            for (std::size_t i = 0; i < n_nodes; ++i) {
                const FlatNode& f = L.nodes[i];
                bool below = f.kind == FlatKind::Chance;
                for (std::uint32_t k = 0; k < f.child_count; ++k)
                    below = below || chance_below[L.children[f.first_child + k]];
                chance_below[i] = below;
                if (f.kind == FlatKind::Decision) L.nodes[i].parallel_children = L.nodes[i].parallel_children && below;
            }
            for (std::size_t i = 0; i < n_nodes; ++i) {
                if (!chance_below[i]) continue;
                const FlatNode& f = L.nodes[i];
                for (std::uint32_t k = 0; k < f.child_count; ++k) {
                    const std::uint32_t c = L.children[f.first_child + k];
                    L.nodes[c].board_root = L.nodes[c].kind == FlatKind::Decision && !chance_below[c];
                }
            }
            if (L.nodes[t.root].kind == FlatKind::Decision && !chance_below[t.root]) L.nodes[t.root].board_root = true;
        }

        // Per-combo card data and the opponent's copy of the same combo.
        for (int p = 0; p < 2; ++p) {
            const auto& mine = p == 0 ? s.oop_combos : s.ip_combos;
            const auto& theirs = p == 0 ? s.ip_combos : s.oop_combos;
            std::vector<std::int32_t> pos_of(kComboCount, -1);
            for (std::size_t j = 0; j < theirs.size(); ++j) pos_of[theirs[j].combo] = static_cast<std::int32_t>(j);
            L.same_combo[p].resize(mine.size());
            L.card1[p].resize(mine.size());
            L.card2[p].resize(mine.size());
            L.masks[p].resize(mine.size());
            for (std::size_t i = 0; i < mine.size(); ++i) {
                L.same_combo[p][i] = pos_of[mine[i].combo];
                L.card1[p][i] = lowest_card(mine[i].mask);
                L.card2[p][i] = highest_card(mine[i].mask);
                L.masks[p][i] = mine[i].mask;
            }
            // Relabelling maps of the grouped chance nodes.
            std::vector<std::int32_t> own_pos(kComboCount, -1);
            for (std::size_t i = 0; i < mine.size(); ++i) own_pos[mine[i].combo] = static_cast<std::int32_t>(i);
            L.perm_maps[p].assign(24, {});
            for (std::size_t id = 0; id < 24; ++id) {
                if (!perm_used[id]) continue;
                const SuitPermutation inv = inverse_permutation(suit_permutations()[id]);
                auto& map = L.perm_maps[p][id];
                map.resize(mine.size());
                for (std::size_t i = 0; i < mine.size(); ++i) {
                    const std::int32_t src = own_pos[permute_combo(mine[i].combo, inv)];
                    KV_ASSERT(src >= 0, "regroupement des couleurs avec une range non symétrique");
                    map[i] = static_cast<std::uint16_t>(src);
                }
            }
        }

        // Combos holding each card, per player.
        for (int p = 0; p < 2; ++p) {
            auto& cc = L.card_combos[p];
            const std::size_t n = L.card1[p].size();
            cc.first.fill(0);
            for (std::size_t i = 0; i < n; ++i) {
                ++cc.first[L.card1[p][i] + 1];
                ++cc.first[L.card2[p][i] + 1];
            }
            for (std::size_t c = 0; c < 52; ++c) cc.first[c + 1] += cc.first[c];
            cc.positions.assign(cc.first[52], 0);
            std::array<std::uint32_t, 52> next{};
            std::copy(cc.first.begin(), cc.first.begin() + 52, next.begin());
            for (std::size_t i = 0; i < n; ++i) {
                cc.positions[next[L.card1[p][i]]++] = static_cast<std::uint16_t>(i);
                cc.positions[next[L.card2[p][i]]++] = static_cast<std::uint16_t>(i);
            }
        }

        // Scratch a walk needs at most, in bytes: per decision level the strategy
        // rows, reach vectors, one value per combo and the children's values;
        // per chance level two masked reach vectors, a branch's values and the
        // 64-bit sums; each block rounded to a cache line.
        const std::size_t nm = std::max<std::size_t>({s.oop_combos.size(), s.ip_combos.size(), 1});
        const std::size_t vec = (nm * sizeof(double) + 63) / 64 * 64 + 64;
        NodeArray<std::uint32_t> need(n_nodes, 0);
        for (std::size_t i = 0; i < n_nodes; ++i) {
            const FlatNode& f = L.nodes[i];
            std::size_t below = 0;
            for (std::uint32_t k = 0; k < f.child_count; ++k)
                below = std::max<std::size_t>(below, need[L.children[f.first_child + k]]);
            std::size_t here = vec;
            if (f.kind == FlatKind::Decision) here = (3 * f.child_count + 4) * vec + below;
            else if (f.kind == FlatKind::Chance) here = 5 * vec + below;
            need[i] = static_cast<std::uint32_t>(std::min<std::size_t>(here, UINT32_MAX));
        }
        L.workspace_size = need[t.root] + 4096;
    };
    if (n_nodes >= kParallelBuildNodes) {
        parallel_for(2, [&](std::size_t k) { k == 0 ? orders() : everything_else(); });
    } else {
        orders();
        everything_else();
    }
}

}  // namespace

MatchupResult build_matchup_matrix(const Board& board, const std::vector<SolverCombo>& oop,
                                   const std::vector<SolverCombo>& ip, std::uint64_t extra) {
    const BoardRanks ranks = board_ranks(board);
    auto value = [&](const SolverCombo& c) {
        return evaluate_on(ranks, *card_from_index(highest_card(c.mask)), *card_from_index(lowest_card(c.mask)));
    };
    std::vector<HandValue> ov(oop.size()), iv(ip.size());
    for (std::size_t i = 0; i < oop.size(); ++i)
        if (!(oop[i].mask & extra)) ov[i] = value(oop[i]);
    for (std::size_t j = 0; j < ip.size(); ++j)
        if (!(ip[j].mask & extra)) iv[j] = value(ip[j]);
    MatchupResult r;
    r.matrix.assign(oop.size() * ip.size(), kBlockedPair);
    for (std::size_t i = 0; i < oop.size(); ++i) {
        if (oop[i].mask & extra) continue;
        for (std::size_t j = 0; j < ip.size(); ++j) {
            if ((ip[j].mask & extra) || (ip[j].mask & oop[i].mask)) continue;
            r.matrix[i * ip.size() + j] = ov[i] > iv[j] ? 1 : ov[i] < iv[j] ? -1 : 0;
            r.pair_weight += oop[i].weight * ip[j].weight;
        }
    }
    return r;
}

TableWidth choose_table_width(const Tree& tree, std::size_t oop_combos, std::size_t ip_combos, TableWidth width) {
    if (width != TableWidth::Auto) return width;
    return resolve_width(table_size(tree, oop_combos, ip_combos), width);
}

bool wide_tables_fit(const Tree& tree, std::size_t oop_combos, std::size_t ip_combos) {
    return choose_table_width(tree, oop_combos, ip_combos) == TableWidth::Wide;
}

std::size_t estimate_solver_bytes(const Tree& tree, std::size_t oop_combos, std::size_t ip_combos, TableWidth width,
                                  bool with_locks) {
    const TableSize size = table_size(tree, oop_combos, ip_combos);
    const std::size_t tables = table_bytes(size, resolve_width(size, width));
    std::size_t river_cards = 0, chance_nodes = 0, max_branches = 1;
    std::uint8_t board_count = 5;  // cards of the board the tree is played on
    for (const Node& n : tree.nodes)
        if (const auto* ch = std::get_if<ChanceNode>(&n.kind)) {
            ++chance_nodes;
            max_branches = std::max(max_branches, ch->cards.size());
            if (ch->street == 1) river_cards += ch->cards.size();
            board_count = ch->street == 0 ? 3 : std::min<std::uint8_t>(board_count, 4);
        }
    // Five-card boards are told apart by the cards dealt, in either order.
    const std::size_t unseen = 52 - board_count;
    const std::size_t distinct = board_count == 5 ? 1 : board_count == 4 ? unseen : unseen * (unseen - 1) / 2;
    const std::size_t showdown_boards = std::max<std::size_t>(1, std::min(river_cards, distinct));
    const std::size_t orders =
        showdown_boards * ((oop_combos + ip_combos) * sizeof(detail::RankedCombo) + sizeof(detail::ShowdownOrder));
    // The tree's own nodes and lists, the walks' flat copy, the decision
    // tables, lock slots and spans.
    const std::size_t per_node = sizeof(Node) + sizeof(detail::FlatNode) + 96;
    const std::size_t scratch = (max_branches + 1) * 40 * std::max(oop_combos, ip_combos) * sizeof(double);
    std::size_t bytes = tables + orders + tree.nodes.size() * per_node + chance_nodes * 64 + scratch;
    // Lock rows are 64-bit, one per combo and action of each locked node.
    if (with_locks) bytes += size.entries * sizeof(double);
    return bytes;
}

Solver create_solver(Tree tree, const Board& board, const RangeWeights& oop, const RangeWeights& ip,
                     TableWidth width) {
    KV_ASSERT(board.count >= 3 && board.count <= 5,
              "le solveur attend un board flop (3), turn (4) ou river (5), reçu {}", board.count);
    Solver s;
    s.tree = std::move(tree);
    s.board = board;
    const std::uint64_t mask = board_mask(board);
    s.oop_combos = collect_solver_combos(board, oop, mask);
    s.ip_combos = collect_solver_combos(board, ip, mask);
    const std::size_t n0 = s.oop_combos.size(), n1 = s.ip_combos.size();
    KV_ASSERT(n0 < 65536 && n1 < 65536, "trop de combos");

    // Four independent parts at once: the decision tables and their arenas,
    // the chance cards and pair weights, the subtree spans, the flat nodes.
    auto tables = [&] {
        const std::size_t n_nodes = s.tree.nodes.size();
        s.decision_tables.resize(n_nodes);
        // Each subtree without a chance node that hangs from a chance node
        // (a river board, or a whole river tree) keeps its tables together,
        // OOP's nodes then IP's: a walk then prefetches just the part it uses.
        std::vector<std::uint32_t> lowest(n_nodes), group_end(n_nodes, 0);
        std::vector<bool> chance_free(n_nodes, false);
        for (std::size_t i = 0; i < n_nodes; ++i) {
            const Node& n = s.tree.nodes[i];
            auto lo = static_cast<std::uint32_t>(i);
            bool free = !std::holds_alternative<ChanceNode>(n.kind);
            for (std::size_t c : n.children) {
                if (c >= i) {  // out of order: no group (the spans report it)
                    free = false;
                    continue;
                }
                lo = std::min(lo, lowest[c]);
                free = free && chance_free[c];
            }
            lowest[i] = lo;
            chance_free[i] = free;
        }
        auto group = [&](std::size_t root) {
            if (root < n_nodes && chance_free[root] && std::holds_alternative<DecisionNode>(s.tree.nodes[root].kind))
                group_end[lowest[root]] = static_cast<std::uint32_t>(root + 1);
        };
        for (std::size_t i = 0; i < n_nodes; ++i)
            if (std::holds_alternative<ChanceNode>(s.tree.nodes[i].kind))
                for (std::size_t c : s.tree.nodes[i].children) group(c);
        group(s.tree.root);
        TableSize size;
        auto place = [&](std::size_t i) {
            const auto* d = std::get_if<DecisionNode>(&s.tree.nodes[i].kind);
            if (!d) return;
            const auto a = static_cast<std::uint32_t>(d->actions.size());
            const std::size_t n = d->player == 0 ? n0 : n1;
            KV_ASSERT(size.runs + a < (std::size_t{1} << 32), "trop de lignes de tables : {}", size.runs);
            s.decision_tables[i] = DecisionTables{size.entries, a, static_cast<std::uint32_t>(size.runs),
                                                  static_cast<std::uint32_t>(n), d->player};
            size.entries += a * n;
            size.runs += a;
        };
        for (std::size_t i = 0; i < n_nodes;) {
            if (const std::size_t end = group_end[i]; end > i) {
                for (std::uint8_t p : {0, 1})
                    for (std::size_t j = i; j < end; ++j)
                        if (const auto* d = std::get_if<DecisionNode>(&s.tree.nodes[j].kind); d && d->player == p)
                            place(j);
                i = end;
            } else {
                place(i++);
            }
        }
        s.table_width = resolve_width(size, width);
        const std::size_t offset = size.entries;
        // The arenas come zero-filled and untouched: their pages are first
        // written by the walks, on every thread at once.
        switch (s.table_width) {
            case TableWidth::Wide:
                s.regrets64.resize(offset);
                s.strategy_sums64.resize(offset);
                // Zero regrets play uniformly.
                s.current_strategy.resize(offset);
                for (const auto& dt : s.decision_tables)
                    if (dt)
                        std::fill_n(s.current_strategy.begin() + static_cast<std::ptrdiff_t>(dt->offset),
                                    dt->action_count * dt->combo_count, 1.0 / static_cast<double>(dt->action_count));
                break;
            case TableWidth::Narrow:
                s.regrets32.resize(offset);
                s.strategy_sums32.resize(offset);
                break;
            case TableWidth::Compact:
                s.regrets16.resize(offset);
                s.strategy_sums16.resize(offset);
                s.regret_scales.assign(size.runs, 0);
                s.sum_scales.assign(size.runs, 0);
                break;
            case TableWidth::Auto: fault("largeur de table non résolue");
        }
        s.locks.resize(s.tree.nodes.size());
    };
    auto cards_and_pairs = [&] {
        index_chance_cards(s);
        // Per combo, the opponent weight it can meet; computed from running
        // totals, with exact counts so that "meets nobody" is exactly 0.
        const auto oop_meets = meetable_weights(s.oop_combos, s.ip_combos);
        s.possible_pairs = 0;
        s.pair_weight = 0;
        for (std::size_t i = 0; i < n0; ++i) {
            s.pair_weight += s.oop_combos[i].weight * oop_meets.weight[i];
            s.possible_pairs += oop_meets.count[i];
        }
        s.oop_normalisers.assign(n0, 0.0);
        s.ip_normalisers.assign(n1, 0.0);
        if (board.count == 5) {
            s.oop_normalisers = oop_meets.weight;
            s.ip_normalisers = meetable_weights(s.ip_combos, s.oop_combos).weight;
            s.river_pair_weight = s.pair_weight;
        }
    };
    // Subtree spans: nodes are stored children first, so one pass up the
    // indices finds them, and one pass down from the root what it reaches.
    auto spans = [&] {
        const std::size_t n_nodes = s.tree.nodes.size();
        KV_ASSERT(s.tree.root < n_nodes || n_nodes == 0, "racine hors plage : {}", s.tree.root);
        KV_ASSERT(n_nodes < (std::size_t{1} << 32), "arbre de {} nœuds", n_nodes);
        s.subtree_spans.assign(n_nodes, {0, 0});
        for (std::size_t i = 0; i < n_nodes; ++i) {
            auto lo = static_cast<std::uint32_t>(i), hi = static_cast<std::uint32_t>(i);
            for (std::size_t c : s.tree.nodes[i].children) {
                KV_ASSERT(c < i, "enfant rangé après son parent : {} sous {}", c, i);
                lo = std::min(lo, s.subtree_spans[c].first);
                hi = std::max(hi, s.subtree_spans[c].second);
            }
            s.subtree_spans[i] = {lo, hi};
        }
        std::vector<bool> reached(n_nodes, false);
        if (n_nodes > 0) reached[s.tree.root] = true;
        for (std::size_t i = n_nodes; i-- > 0;) {
            if (!reached[i]) {
                s.subtree_spans[i] = {0, 0};
                continue;
            }
            for (std::size_t c : s.tree.nodes[i].children) reached[c] = true;
        }
    };
    const auto part = [&](std::size_t k) {
        switch (k) {
            case 0: return tables();
            case 1: return cards_and_pairs();
            case 2: return spans();
            default: return flatten_nodes(s);
        }
    };
    if (s.tree.nodes.size() >= kParallelBuildNodes) parallel_for(4, part);
    else for (std::size_t k = 0; k < 4; ++k) part(k);

    build_layout(s);
    s.workspaces = detail::WorkspaceSet(s.layout.workspace_size);
    return s;
}

namespace detail {

void* Workspace::take_new(std::size_t n) {
    while (true) {
        if (chunk_ == chunks_.size()) {
            const std::size_t size = std::max(chunk_bytes_, n);
            // make_unique<T[]>(n) would zero the chunk; nothing here needs it.
            Chunk c{std::unique_ptr<std::byte[]>(new std::byte[size + kAlign]), nullptr, size};
            const auto raw = reinterpret_cast<std::uintptr_t>(c.memory.get());
            c.base = c.memory.get() + ((kAlign - raw % kAlign) % kAlign);
            chunks_.push_back(std::move(c));
        }
        if (top_ + n <= chunks_[chunk_].capacity) {
            std::byte* p = chunks_[chunk_].base + top_;
            top_ += n;
            return p;
        }
        ++chunk_;
        top_ = 0;
    }
}

struct WorkspaceSet::Impl {
    std::size_t chunk_size;
    tbb::enumerable_thread_specific<Workspace> per_thread;
    explicit Impl(std::size_t size) : chunk_size(size), per_thread([size] { return Workspace(size); }) {}
};

WorkspaceSet::WorkspaceSet(std::size_t chunk_size) : impl_(std::make_unique<Impl>(chunk_size)) {}
WorkspaceSet::WorkspaceSet(WorkspaceSet&&) noexcept = default;
WorkspaceSet& WorkspaceSet::operator=(WorkspaceSet&&) noexcept = default;
WorkspaceSet::~WorkspaceSet() = default;
Workspace& WorkspaceSet::local() { return impl_->per_thread.local(); }

}  // namespace detail

double total_matchup_weight(const Solver& solver, std::uint8_t) { return solver.pair_weight; }

bool has_possible_pair(const Solver& solver) { return solver.possible_pairs > 0 && solver.pair_weight > 0; }

}  // namespace kestavo
