/*
 * Applies suit relabellings to cards, hands, combos, ranges and combo values, and uses them to put
 * boards in a canonical form and to group next cards that share a solution. Each SuitPermutation,
 * taken from the 24 built once by suit_permutations, acts card by card through permute_card.
 * canonical_board tries every permutation, packs the relabelled board's sorted card indices into a
 * key and keeps the smallest. next_card_groups groups each possible next card by the canonical
 * form of its extended board. symmetric_card_groups instead keeps only the permutations that
 * preserve the cards already dealt and groups the remaining cards by where those permutations send
 * them.
 */
#include "engine/suits.h"

#include <algorithm>
#include <cmath>

#include "core/fault.h"

namespace kestavo {

namespace {

// Recursion four levels deep, each level trying the unused suits in ascending order, so out[0] is
// {0,1,2,3}, out[1] is {0,1,3,2}, and the 4! = 24 leaves fill out exactly.
std::array<SuitPermutation, 24> build_permutations() {
    std::array<SuitPermutation, 24> out{};
    std::size_t n = 0;
    SuitPermutation cur{};
    bool used[4] = {false, false, false, false};
    // Position by position, candidate suits in ascending order: lexicographic.
    auto fill = [&](auto&& self, int pos) -> void {
        if (pos == 4) {
            out[n++] = cur;
            return;
        }
        for (std::uint8_t s = 0; s < 4; ++s) {
            if (used[s]) continue;
            used[s] = true;
            cur[static_cast<std::size_t>(pos)] = s;
            self(self, pos + 1);
            used[s] = false;
        }
    };
    fill(fill, 0);
    return out;
}

// Sorted card indices of up to five cards, by insertion sort.
struct SortedIndices {
    std::array<std::uint8_t, 5> idx{};
    std::size_t count = 0;
};

// Only the first five cards count; each mapped index is shifted into place, so indices 40, 3, 17
// give [40], then [3,40], then [3,17,40].
SortedIndices sorted_indices(std::span<const Card> cards, const SuitPermutation& p) {
    SortedIndices s;
    for (Card c : cards.first(std::min<std::size_t>(cards.size(), 5))) {
        auto v = static_cast<std::uint8_t>(card_index(permute_card(c, p)));
        std::size_t j = s.count++;
        while (j > 0 && s.idx[j - 1] > v) {
            s.idx[j] = s.idx[j - 1];
            --j;
        }
        s.idx[j] = v;
    }
    return s;
}

// Six bits hold any index 0-51, and five cards use 30 bits; with the smallest index highest, keys
// of equal length compare like their sorted sequences, e.g. indices 3 and 17 pack to (3<<6)|17 =
// 209.
std::uint32_t pack_key(const SortedIndices& s) {
    std::uint32_t key = 0;
    for (std::size_t i = 0; i < s.count; ++i) key = (key << 6) | s.idx[i];
    return key;
}

}  // namespace

const std::array<SuitPermutation, 24>& suit_permutations() {
    // A function-local static, so the table is built on the first call only.
    static const std::array<SuitPermutation, 24> perms = build_permutations();
    return perms;
}

Hand permute_hand(Hand h, const SuitPermutation& p) {
    auto r = make_hand(permute_card(h.first, p), permute_card(h.second, p));
    // make_hand rejects the pair only if both cards map to the same card, which a bijective p
    // cannot cause.
    if (!r) fault("permutation préserve l'unicité: " + debug_string(r.error()));
    return *r;
}

ComboIndex permute_combo(ComboIndex i, const SuitPermutation& p) { return combo_index(permute_hand(combo_cards(i), p)); }

SuitPermutation inverse_permutation(const SuitPermutation& p) {
    SuitPermutation q{};
    // If p sends suit 0 to 2, then q[2] = 0.
    for (std::uint8_t s = 0; s < 4; ++s) q[p[s]] = s;
    return q;
}

SuitPermutation compose_permutations(const SuitPermutation& a, const SuitPermutation& b) {
    SuitPermutation r{};
    // Example: a = {1,0,2,3}, b = {0,2,1,3} gives r[0] = b[1] = 2.
    for (std::size_t s = 0; s < 4; ++s) r[s] = b[a[s]];
    return r;
}

// The board in its own labelling, with no relabelling tried.
std::uint32_t canonical_key(const Board& board) {
    return pack_key(sorted_indices(board_span(board), kIdentityPermutation));
}

CanonicalBoard canonical_board(const Board& board) {
    const auto cards = board_span(board);
    const SuitPermutation* kept = nullptr;
    std::uint32_t best = 0;
    for (const auto& p : suit_permutations()) {
        std::array<Card, 5> mapped{};
        for (std::size_t i = 0; i < cards.size(); ++i) mapped[i] = permute_card(cards[i], p);
        // The relabelled board is built only so that invalid cards fault; the key below is
        // computed from the original cards under p.
        auto b = make_board(std::span<const Card>(mapped.data(), cards.size()));
        if (!b) fault("permutation préserve l'unicité: " + debug_string(b.error()));
        const std::uint32_t key = pack_key(sorted_indices(cards, p));
        // Strict < keeps the earliest of equal keys, and the identity comes first.
        if (!kept || key < best) {
            kept = &p;
            best = key;
        }
    }
    if (!kept) fault("au moins une perm (identité)");
    // The winning relabelling is sorted again so the returned board holds its cards in ascending
    // index order.
    const SortedIndices s = sorted_indices(cards, *kept);
    std::array<Card, 5> sorted{};
    for (std::size_t i = 0; i < s.count && i < sorted.size(); ++i) sorted[i] = *card_from_index(s.idx[i]);
    auto b = make_board(std::span<const Card>(sorted.data(), s.count));
    if (!b) fault("multi-set préservé: " + debug_string(b.error()));
    return {*b, *kept};
}

std::unordered_map<Board, std::vector<RunoutMember>> next_card_groups(const Board& board) {
    const auto cards = board_span(board);
    std::unordered_map<Board, std::vector<RunoutMember>> groups;
    std::array<Card, 5> extended{};
    std::copy(cards.begin(), cards.end(), extended.begin());
    const std::size_t n = std::min<std::size_t>(cards.size(), 4);
    // Cards are visited in index order, so each group's members end up in deck order.
    for (std::size_t idx = 0; idx < 52; ++idx) {
        const Card c = *card_from_index(idx);
        if (board_contains(board, c)) continue;
        extended[n] = c;
        auto b = make_board(std::span<const Card>(extended.data(), cards.size() + 1));
        if (!b) fault("board + 1 carte unique: " + debug_string(b.error()));
        auto canon = canonical_board(*b);
        groups[canon.board].emplace_back(c, canon.permutation);
    }
    return groups;
}

std::vector<RunoutGroup> sorted_next_card_groups(const Board& board) {
    std::vector<RunoutGroup> out;
    for (auto& [canon, members] : next_card_groups(board)) out.push_back({canon, std::move(members)});
    // Every group holds at least one member, and no card sits in two groups, so the first members
    // are distinct and the order is total.
    std::sort(out.begin(), out.end(), [](const RunoutGroup& a, const RunoutGroup& b) {
        return card_index(a.members.front().first) < card_index(b.members.front().first);
    });
    return out;
}

std::vector<std::vector<RunoutMember>> symmetric_card_groups(std::span<const Card> fixed_set,
                                                            std::span<const Card> fixed_cards,
                                                            std::uint64_t excluded) {
    std::uint64_t set_mask = 0;
    for (Card c : fixed_set) set_mask |= card_mask(c);
    std::vector<const SuitPermutation*> allowed;
    // The identity always passes both tests, so allowed is never empty.
    for (const auto& p : suit_permutations()) {
        std::uint64_t image = 0;
        for (Card c : fixed_set) image |= card_mask(permute_card(c, p));
        bool ok = image == set_mask;
        for (Card c : fixed_cards) ok = ok && permute_card(c, p) == c;
        if (ok) allowed.push_back(&p);
    }
    std::vector<std::vector<RunoutMember>> groups;
    std::uint64_t assigned = excluded;
    for (std::size_t idx = 0; idx < 52; ++idx) {
        // A card already taken into an earlier group, or excluded, starts no group.
        if (assigned & (std::uint64_t{1} << idx)) continue;
        const Card rep = *card_from_index(idx);
        // Member index -> the earliest allowed permutation that reaches it.
        std::array<const SuitPermutation*, 52> via{};
        for (const SuitPermutation* p : allowed) {
            const std::size_t m = card_index(permute_card(rep, *p));
            // Several permutations can reach one card; the first in list order is kept, so the
            // representative maps to itself through the identity.
            if (!via[m]) via[m] = p;
        }
        std::vector<RunoutMember> members;
        for (std::size_t m = 0; m < 52; ++m) {
            if (!via[m]) continue;
            members.emplace_back(*card_from_index(m), *via[m]);
            assigned |= std::uint64_t{1} << m;
        }
        groups.push_back(std::move(members));
    }
    return groups;
}

bool is_suit_symmetric(const RangeWeights& weights) {
    // These three adjacent transpositions generate all 24 permutations, so invariance under them
    // means invariance under every relabelling.
    static constexpr SuitPermutation swaps[3] = {{1, 0, 2, 3}, {0, 2, 1, 3}, {0, 1, 3, 2}};
    for (const auto& swap : swaps) {
        const RangeWeights permuted = permute_range(weights, swap);
        for (std::size_t i = 0; i < kComboCount; ++i) {
            if (std::abs(weights[i] - permuted[i]) > 1e-6f) return false;
        }
    }
    return true;
}

RangeWeights permute_range(const RangeWeights& weights, const SuitPermutation& p) {
    RangeWeights out{};
    for_each_combo([&](ComboIndex i, Hand h) {
        // out starts at zero, so combos whose source weight is not positive stay 0.
        if (weights[i] > 0.0f) out[combo_index(permute_hand(h, p))] = weights[i];
    });
    return out;
}

ComboValues permute_combo_values(const ComboValues& values, const SuitPermutation& p) {
    ComboValues out;
    out.reserve(values.size());
    for (const auto& [i, v] : values) out.emplace_back(permute_combo(i, p), v);
    return out;
}

}  // namespace kestavo
