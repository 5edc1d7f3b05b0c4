#include "engine/walk.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cmath>
#include <limits>
#include <type_traits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "core/fault.h"
#include "core/pool.h"
#include "engine/table_codec.h"

namespace kestavo::detail {

namespace {

// Bump allocation on a workspace; the frame gives the memory back on exit.
class Frame {
public:
    explicit Frame(Workspace& ws) : ws_(ws), mark_(ws.mark()) {}
    ~Frame() { ws_.reset(mark_); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    template <class T>
    T* take(std::size_t n) {
        return ws_.take<T>(n);
    }

private:
    Workspace& ws_;
    Workspace::Mark mark_;
};

// Reach products and regrets of rarely reached combos sink below the smallest
// normal float, where the processor slows down many times over. Walks treat
// such values as 0 (flush-to-zero, denormals-are-zero), on every thread that
// works for them, and give the thread its mode back afterwards.
class FlushDenormals {
public:
#if defined(__SSE__)
    FlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040u); }
    ~FlushDenormals() { _mm_setcsr(saved_); }

private:
    unsigned saved_;
#endif
};

constexpr std::size_t kMaxActions = kMaxNodeActions;
constexpr std::size_t kFewCombos = 64;

// Vectors are padded to whole cache lines so that each starts on its own.
template <class V>
constexpr std::size_t padded(std::size_t n) {
    constexpr std::size_t per_line = 64 / sizeof(V);
    return (n + per_line - 1) / per_line * per_line;
}

// Whether some entry is not ±0 (a NaN counts), on the bits so that it runs on
// whole vectors.
template <class V>
bool any_nonzero(const V* __restrict x, std::size_t n) {
    using Bits = std::conditional_t<sizeof(V) == 8, std::uint64_t, std::uint32_t>;
    constexpr Bits kMagnitude = static_cast<Bits>(~Bits{0}) >> 1;
    Bits any = 0;
    for (std::size_t i = 0; i < n; ++i) any |= std::bit_cast<Bits>(x[i]) & kMagnitude;
    return any != 0;
}

// ---- The sweeps of a board's terminals, lane by lane -----------------------
//
// Small functions of their own: inside the walk of a subtree the compiler
// keeps their running totals on the stack, a store and a load per combo.

using Lanes = double __attribute__((vector_size(64)));
using FloatLanes = float __attribute__((vector_size(32)));
using Lanes4 = double __attribute__((vector_size(32)));
using FloatLanes4 = float __attribute__((vector_size(16)));

// The running sums of W terminals side by side (64-bit), and one row of
// their reach or results in 32-bit.
template <std::size_t W>
struct LaneSet;
template <>
struct LaneSet<8> {
    using D = Lanes;
    using F = FloatLanes;
};
template <>
struct LaneSet<4> {
    using D = Lanes4;
    using F = FloatLanes4;
};

template <class D, class X>
inline D widen(const X& x) {
    if constexpr (std::is_same_v<X, D>) return x;
    else return __builtin_convertvector(x, D);
}
template <class Part, class D>
Part narrow_to(const D& x) {
    if constexpr (std::is_same_v<Part, D>) return x;
    else return __builtin_convertvector(x, Part);
}

// The totals in combo order, each card's run of the combos it heads first
// (as the terminals evaluated alone sum them).
template <class D, class Row>
[[gnu::noinline]] D combo_order_totals(const Row* __restrict R, std::size_t no, const std::uint8_t* __restrict lo_card,
                                       const std::uint8_t* __restrict hi_card, D* __restrict total_card) {
    D total{};
    std::fill(total_card, total_card + 52, D{});
    for (std::size_t j = 0; j < no;) {
        const std::uint8_t h = hi_card[j];
        D run{};
        for (; j < no && hi_card[j] == h; ++j) {
            const D r = widen<D>(R[j]);
            total += r;
            run += r;
            total_card[lo_card[j]] += r;
        }
        total_card[h] = run;
    }
    return total;
}

// The sweep over one board's strength order: for each run of our combos of
// equal hands, the reach it beats (win) once the opponent's weaker combos are
// in, and the reach it does not lose to (not lost) once its equals are in
// too, less per card the combos that share one of ours. With `to_end`, the
// rest of the opponent's combos go in as well. Returns the running total.
template <class D, class Row, class Part>
[[gnu::noinline]] D sweep_board(const Row* __restrict R, const RankedCombo* __restrict mine, std::size_t nm,
                                const RankedCombo* __restrict theirs, std::size_t m,
                                const std::uint8_t* __restrict oc1, const std::uint8_t* __restrict oc2,
                                const std::uint8_t* __restrict c1, const std::uint8_t* __restrict c2,
                                D* __restrict card, Part* __restrict win, Part* __restrict not_lost, bool to_end) {
    D run{};
    std::size_t io = 0;
    for (std::size_t k = 0; k < nm;) {
        const std::uint16_t rank = mine[k].rank;
        std::size_t end = k + 1;
        while (end < nm && mine[end].rank == rank) ++end;
        for (; io < m && theirs[io].rank < rank; ++io) {
            const std::uint16_t p = theirs[io].pos;
            const D r = widen<D>(R[p]);
            run += r;
            card[oc1[p]] += r;
            card[oc2[p]] += r;
        }
        for (std::size_t q = k; q < end; ++q) {
            const std::uint16_t p = mine[q].pos;
            win[p] = narrow_to<Part>(run - card[c1[p]] - card[c2[p]]);
        }
        for (; io < m && theirs[io].rank <= rank; ++io) {
            const std::uint16_t p = theirs[io].pos;
            const D r = widen<D>(R[p]);
            run += r;
            card[oc1[p]] += r;
            card[oc2[p]] += r;
        }
        for (std::size_t q = k; q < end; ++q) {
            const std::uint16_t p = mine[q].pos;
            not_lost[p] = narrow_to<Part>(run - card[c1[p]] - card[c2[p]]);
        }
        k = end;
    }
    if (to_end) {
        for (; io < m; ++io) {
            const std::uint16_t p = theirs[io].pos;
            const D r = widen<D>(R[p]);
            run += r;
            card[oc1[p]] += r;
            card[oc2[p]] += r;
        }
    }
    return run;
}

// r[k] = v[pick[k]] for every lane k. GCC has a builtin for a permutation
// known only at run time; clang (the sanitized build) does not, and gets the
// same lanes one by one.
template <class Vec, class Mask>
[[gnu::always_inline]] inline Vec permute_lanes(Vec v, Mask pick) {
#if defined(__clang__)
    constexpr int kCount = static_cast<int>(sizeof(Vec) / sizeof(v[0]));
    Vec r;
    for (int k = 0; k < kCount; ++k) r[k] = v[pick[k] & (kCount - 1)];
    return r;
#else
    return __builtin_shuffle(v, pick);
#endif
}

// Turns a block of 8 rows of 8 over: afterwards b[k][t] is what b[t][k] was.
template <class Vec>
[[gnu::always_inline]] inline void transpose8(Vec* b) {
    Vec t[8], u[8];
    for (int k = 0; k < 8; k += 2) {
        t[k] = __builtin_shufflevector(b[k], b[k + 1], 0, 8, 1, 9, 4, 12, 5, 13);
        t[k + 1] = __builtin_shufflevector(b[k], b[k + 1], 2, 10, 3, 11, 6, 14, 7, 15);
    }
    for (int k = 0; k < 8; k += 4) {
        u[k] = __builtin_shufflevector(t[k], t[k + 2], 0, 1, 8, 9, 4, 5, 12, 13);
        u[k + 1] = __builtin_shufflevector(t[k], t[k + 2], 2, 3, 10, 11, 6, 7, 14, 15);
        u[k + 2] = __builtin_shufflevector(t[k + 1], t[k + 3], 0, 1, 8, 9, 4, 5, 12, 13);
        u[k + 3] = __builtin_shufflevector(t[k + 1], t[k + 3], 2, 3, 10, 11, 6, 7, 14, 15);
    }
    for (int k = 0; k < 4; ++k) {
        b[k] = __builtin_shufflevector(u[k], u[k + 4], 0, 1, 2, 3, 8, 9, 10, 11);
        b[k + 4] = __builtin_shufflevector(u[k], u[k + 4], 4, 5, 6, 7, 12, 13, 14, 15);
    }
}

// The same for a block of 4 rows of 4.
template <class Vec>
[[gnu::always_inline]] inline void transpose4(Vec* b) {
    const Vec t0 = __builtin_shufflevector(b[0], b[1], 0, 4, 1, 5);
    const Vec t1 = __builtin_shufflevector(b[0], b[1], 2, 6, 3, 7);
    const Vec t2 = __builtin_shufflevector(b[2], b[3], 0, 4, 1, 5);
    const Vec t3 = __builtin_shufflevector(b[2], b[3], 2, 6, 3, 7);
    b[0] = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b[1] = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    b[2] = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    b[3] = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

template <class Codec, WalkMode Mode>
class Walker {
public:
    using V = typename Codec::Value;
    static constexpr bool kWide = std::is_same_v<V, double>;

    Walker(const Solver& s, std::uint8_t player, Codec codec)
        : s_(s), L_(s.layout), u_(player), codec_(codec), t_weight_(static_cast<double>(s.iteration) + 1.0) {
        n_[0] = s.oop_combos.size();
        n_[1] = s.ip_combos.size();
    }

    // Fills out[0 .. n_u) with the node's values for the walk's player. The
    // opponent's reach is not all 0 (callers skip such subtrees).
    void walk(std::uint32_t node, const V* r0, const V* r1, V* out, Workspace& ws) const {
        const FlatNode& f = L_.nodes[node];
        switch (f.kind) {
            case FlatKind::Showdown: return showdown(f, r0, r1, out, ws);
            case FlatKind::Fold: return fold(f, r0, r1, out);
            case FlatKind::Chance: return chance(f, r0, r1, out, ws);
            case FlatKind::Decision:
                // (With a handful of combos the depth-first walk costs less
                // than laying the lanes out.)
                if constexpr (Mode == WalkMode::Cfr)
                    if (f.board_root && n_[0] + n_[1] >= kFewCombos) return board_subtree(node, r0, r1, out, ws);
                return decision(node, f, r0, r1, out, ws);
        }
    }

    // A CFR pass below a node where the opponent's reach is all 0: every value
    // is 0, so regrets do not move, but the player's own strategy sums still
    // take this iteration's reach at each of its nodes.
    void sums_only(std::uint32_t node, const V* ru, Workspace& ws) const {
        if constexpr (Mode == WalkMode::Cfr) {
            const FlatNode& f = L_.nodes[node];
            const std::size_t nu = n_[u_];
            if (f.kind == FlatKind::Chance) {
                const ChanceInfo& info = L_.chances[static_cast<std::size_t>(f.index)];
                const std::size_t branches = info.branch_end - info.branch_begin;
                auto one = [&](std::size_t k, Workspace& w) {
                    Frame frame(w);
                    V* c = frame.take<V>(padded<V>(nu));
                    mask_reach(u_, ru, L_.branches[info.branch_begin + k].card_mask, c);
                    if (any_nonzero(c, nu)) sums_only(L_.children[f.first_child + k], c, w);
                };
                for_children(info.split_here && branches >= 2, branches, one, ws);
                return;
            }
            if (f.kind != FlatKind::Decision) return;
            const std::size_t A = f.child_count;
            if (f.player != u_) {
                for_children(f.parallel_children && A >= 2, A,
                             [&](std::size_t j, Workspace& w) { sums_only(L_.children[f.first_child + j], ru, w); },
                             ws);
                return;
            }
            const DecisionTables& dt = tables_of(node);
            Frame frame(ws);
            const bool locked = s_.locks[node].has_value();
            const V* sigma = rows_for(node, dt, nu, true, frame);
            if (!locked) {
                V* scratch = frame.take<V>(padded<V>(nu) * 2);
                codec_.add_sums(dt, nu, sigma, ru, weight_factor(), s_.cfr_plus, scratch);
            }
            for_children(f.parallel_children && A >= 2, A,
                         [&](std::size_t j, Workspace& w) {
                             Frame cf(w);
                             V* cr = cf.take<V>(padded<V>(nu));
                             const V* sj = sigma + j * nu;
                             for (std::size_t i = 0; i < nu; ++i) cr[i] = ru[i] * sj[i];
                             if (any_nonzero(cr, nu)) sums_only(L_.children[f.first_child + j], cr, w);
                         },
                         ws);
        } else {
            (void)node, (void)ru, (void)ws;
        }
    }

private:
    double pot(const FlatNode& f) const {
        return static_cast<double>(static_cast<std::uint32_t>(s_.tree.starting_pot + f.invested[0] + f.invested[1]));
    }
    double invested(const FlatNode& f) const { return static_cast<double>(f.invested[u_]); }
    V weight_factor() const { return static_cast<V>(t_weight_); }

    const DecisionTables& tables_of(std::uint32_t node) const {
        const auto& dt = s_.decision_tables[node];
        KV_ASSERT(dt.has_value(), "nœud de décision sans table : {}", node);
        return *dt;
    }

    // Runs body(k, workspace) for k in [0, n): as pool tasks, each on its own
    // workspace, when `split` (and the solver allows it), else in order here.
    template <class Body>
    void for_children(bool split, std::size_t n, Body&& body, Workspace& ws) const {
        if (split && s_.parallel) {
            parallel_for(n, [&](std::size_t k) {
                const FlushDenormals ftz;
                body(k, s_.workspaces.local());
            });
        } else {
            for (std::size_t k = 0; k < n; ++k) body(k, ws);
        }
    }

    // The player's reach with 0 at every combo holding one of `cards`.
    void mask_reach(std::uint8_t p, const V* r, std::uint64_t cards, V* out) const {
        std::copy(r, r + n_[p], out);
        for (std::uint64_t m = cards; m; m &= m - 1) {
            const auto card = static_cast<std::size_t>(std::countr_zero(m));
            const auto& list = L_.card_combos[p];
            for (std::uint32_t k = list.first[card]; k < list.first[card + 1]; ++k) out[list.positions[k]] = V(0);
        }
    }

    // The opponent's total reach and its reach per card, summed in combo
    // order. Combos come by their higher card: each card first gets the run
    // of combos it heads, summed in registers, and only then the combos where
    // it is the lower card, which arrive later and never twice in a row. The
    // sums are the plain ones, term for term, without making every addition
    // wait for the one before through memory.
    void opponent_card_sums(std::uint8_t o, const V* ro, double& total, double* per_card) const {
        const std::size_t m = n_[o];
        const std::uint8_t* lo = L_.card1[o].data();
        const std::uint8_t* hi = L_.card2[o].data();
        std::fill(per_card, per_card + 52, 0.0);
        double all = 0;
        for (std::size_t j = 0; j < m;) {
            const std::uint8_t h = hi[j];
            double run = 0;
            for (; j < m && hi[j] == h; ++j) {
                const double r = static_cast<double>(ro[j]);
                all += r;
                run += r;
                per_card[lo[j]] += r;
            }
            per_card[h] = run;
        }
        total = all;
    }

    void fold(const FlatNode& f, const V* r0, const V* r1, V* out) const {
        const std::uint8_t o = 1 - u_;
        const V* ro = o == 0 ? r0 : r1;
        const double payoff = f.player == u_ ? pot(f) - invested(f) : -invested(f);
        double total = 0, per_card[52];
        opponent_card_sums(o, ro, total, per_card);
        const std::uint8_t* c1 = L_.card1[u_].data();
        const std::uint8_t* c2 = L_.card2[u_].data();
        const std::int32_t* same = L_.same_combo[u_].data();
        const std::uint64_t* masks = L_.masks[u_].data();
        for (std::size_t i = 0; i < n_[u_]; ++i) {
            if (masks[i] & f.dealt) {
                out[i] = V(0);
                continue;
            }
            const double same_reach = same[i] >= 0 ? static_cast<double>(ro[same[i]]) : 0.0;
            out[i] = static_cast<V>(payoff * (total - per_card[c1[i]] - per_card[c2[i]] + same_reach));
        }
    }

    void showdown(const FlatNode& f, const V* r0, const V* r1, V* out, Workspace& ws) const {
        if (f.index < 0) {
            // A showdown before the river card cannot come from the trees of
            // this engine; with no board to judge it, nobody wins it.
            fault("showdown sans board complet");
        }
        const std::uint8_t o = 1 - u_;
        const V* ro = o == 0 ? r0 : r1;
        const ShowdownOrder& order = L_.orders[static_cast<std::size_t>(f.index)];
        const RankedCombo* mine = L_.ranked.data() + order.begin[u_];
        const RankedCombo* theirs = L_.ranked.data() + order.begin[o];
        const std::size_t m = order.size[o], nm = order.size[u_];
        const std::size_t nu = n_[u_];
        Frame frame(ws);
        // Per combo of ours (by position), the opponent reach it beats and the
        // reach it does not lose to, less the combos sharing one of its cards.
        double* win = frame.take<double>(padded<double>(nu));
        double* not_lost = frame.take<double>(padded<double>(nu));

        // One running sum over the opponent's combos in strength order, with
        // its share per card. Combos holding a card dealt on the way have no
        // reach left, so the totals over the whole list are those of the
        // combos live here.
        double acc_card[52] = {};
        double total = 0, total_card[52];
        const std::uint8_t* oc1 = L_.card1[o].data();
        const std::uint8_t* oc2 = L_.card2[o].data();
        std::size_t io = 0;
        if constexpr (kWide) {
            // 64-bit values: the sums of the original engine, term for term.
            opponent_card_sums(o, ro, total, total_card);
            double acc = 0;
            auto advance = [&](auto&& before) {
                for (; io < m && before(theirs[io].rank); ++io) {
                    const std::uint16_t p = theirs[io].pos;
                    const double r = static_cast<double>(ro[p]);
                    acc += r;
                    acc_card[oc1[p]] += r;
                    acc_card[oc2[p]] += r;
                }
            };
            sweep(mine, nm, advance, [&] { return acc; }, acc_card, win, not_lost);
        } else {
            // Two running sums taken in turn, so that one addition need not
            // wait for the one before.
            double acc[2] = {0, 0};
            auto advance = [&](auto&& before) {
                for (; io + 1 < m && before(theirs[io + 1].rank); io += 2) {
                    const std::uint16_t p = theirs[io].pos, p2 = theirs[io + 1].pos;
                    const double r = static_cast<double>(ro[p]);
                    const double r2 = static_cast<double>(ro[p2]);
                    acc[0] += r;
                    acc[1] += r2;
                    acc_card[oc1[p]] += r;
                    acc_card[oc2[p]] += r;
                    acc_card[oc1[p2]] += r2;
                    acc_card[oc2[p2]] += r2;
                }
                if (io < m && before(theirs[io].rank)) {
                    const std::uint16_t p = theirs[io++].pos;
                    const double r = static_cast<double>(ro[p]);
                    acc[0] += r;
                    acc_card[oc1[p]] += r;
                    acc_card[oc2[p]] += r;
                }
            };
            sweep(mine, nm, advance, [&] { return acc[0] + acc[1]; }, acc_card, win, not_lost);
            advance([](std::uint16_t) { return true; });
            total = acc[0] + acc[1];
            std::copy(acc_card, acc_card + 52, total_card);
        }

        // Whole vectors from here: the payoff of every combo of ours.
        const double P = pot(f), I = invested(f);
        const std::uint8_t* c1 = L_.card1[u_].data();
        const std::uint8_t* c2 = L_.card2[u_].data();
        const std::int32_t* same = L_.same_combo[u_].data();
        const std::uint64_t* masks = L_.masks[u_].data();
        for (std::size_t i = 0; i < nu; ++i) {
            // The opponent's copy of this very combo shares both cards: it was
            // taken off twice, once per card, and ties if present.
            const double same_reach = same[i] >= 0 ? static_cast<double>(ro[same[i]]) : 0.0;
            const double w = win[i];
            const double nl = not_lost[i] + same_reach;
            const double meet = total - total_card[c1[i]] - total_card[c2[i]] + same_reach;
            const double value = P * w + 0.5 * P * (nl - w) - I * meet;
            out[i] = (masks[i] & f.dealt) ? V(0) : static_cast<V>(value);
        }
    }

    // The sweep over our combos in strength order: each run of equal hands
    // reads the running sums once the opponent's weaker combos are in (win),
    // then once its equals are in too. advance(before) adds the opponent's
    // next combos while before(their rank) holds; the opponent's combos come
    // by ascending rank, so each is added once.
    template <class Advance, class Acc>
    void sweep(const RankedCombo* mine, std::size_t nm, Advance&& advance, Acc&& acc, const double* acc_card,
               double* win, double* not_lost) const {
        const std::uint8_t* c1 = L_.card1[u_].data();
        const std::uint8_t* c2 = L_.card2[u_].data();
        for (std::size_t k = 0; k < nm;) {
            const std::uint16_t rank = mine[k].rank;
            std::size_t end = k + 1;
            while (end < nm && mine[end].rank == rank) ++end;
            advance([rank](std::uint16_t r) { return r < rank; });
            const double a = acc();
            for (std::size_t q = k; q < end; ++q) {
                const std::uint16_t p = mine[q].pos;
                win[p] = a - acc_card[c1[p]] - acc_card[c2[p]];
            }
            advance([rank](std::uint16_t r) { return r <= rank; });
            const double b = acc();
            for (std::size_t q = k; q < end; ++q) {
                const std::uint16_t p = mine[q].pos;
                not_lost[p] = b - acc_card[c1[p]] - acc_card[c2[p]];
            }
            k = end;
        }
    }

    // ---- A subtree on one board, for a CFR pass ----------------------------
    //
    // Below the last chance node every terminal is on the same board, and the
    // reach at every node follows from the regrets alone. So the pass runs in
    // three steps over the subtree's nodes (one run of indices, children
    // first): every reach top-down, then every terminal at once, one lane per
    // terminal in a single sweep over the board's strength order, then values
    // and updates bottom-up. Each node computes what it would compute in the
    // depth-first walk; only the terminals share their work.

    static constexpr std::size_t kLanes = 8;
    using LaneMask = std::int64_t __attribute__((vector_size(kLanes * sizeof(std::int64_t))));

    struct Slot {
        const V* reach[2];
        V* value;
        const V* sigma;
        bool dead;  // the opponent has no reach here: values 0, strategy sums done
    };

    void board_subtree(std::uint32_t root, const V* r0, const V* r1, V* out, Workspace& ws) const {
        const auto [lo_span, hi_span] = s_.subtree_spans[root];
        const std::size_t lo = lo_span, count = hi_span - lo_span + 1;
        KV_ASSERT(hi_span == root, "sous-arbre mal rangé : {}", root);
        const std::uint8_t o = 1 - u_;
        const std::size_t nu = n_[u_], stride = padded<V>(nu);
        Frame frame(ws);
        Slot* slots = frame.take<Slot>(count);
        for (std::size_t k = 0; k < count; ++k) slots[k] = Slot{{nullptr, nullptr}, nullptr, nullptr, false};
        slots[root - lo] = Slot{{r0, r1}, out, nullptr, false};
        std::uint32_t* terminals = frame.take<std::uint32_t>(count);
        std::size_t n_terminals = 0;
        // The subtree's rows, from the outer caches (the chance node above
        // asked for them a branch earlier) into the nearest one, while the
        // first nodes are worked on; its own sums are only written at the end.
        bool order_asked = false;
        for (std::size_t i = lo; i <= root; ++i) {
            const FlatNode& f = L_.nodes[i];
            if (f.kind == FlatKind::Showdown && f.index >= 0 && !order_asked) {
                // The board's strength order, which the sweep reads.
                const ShowdownOrder& order = L_.orders[static_cast<std::size_t>(f.index)];
                for (std::uint8_t p : {0, 1})
                    prefetch_entries(L_.ranked.data(), order.begin[p], order.begin[p] + order.size[p], false);
                order_asked = true;
            }
            const auto& dt = s_.decision_tables[i];
            if (!dt) continue;
            const std::size_t end = dt->offset + std::size_t{dt->action_count} * dt->combo_count;
            codec_.prefetch_regrets(dt->offset, end);
            if (dt->player == u_) codec_.prefetch_sums(dt->offset, end);
        }

        // Reach, top-down (a node of the run that the root does not reach
        // keeps no reach and is left alone).
        for (std::size_t i = root + 1; i-- > lo;) {
            Slot& sl = slots[i - lo];
            if (sl.dead || !sl.reach[0]) continue;
            const FlatNode& f = L_.nodes[i];
            if (f.kind == FlatKind::Showdown || f.kind == FlatKind::Fold) {
                terminals[n_terminals++] = static_cast<std::uint32_t>(i);
                continue;
            }
            KV_ASSERT(f.kind == FlatKind::Decision, "nœud chance sous une river : {}", i);
            const DecisionTables& dt = tables_of(static_cast<std::uint32_t>(i));
            const std::uint8_t a = f.player;
            const std::size_t A = f.child_count, na = n_[a];
            KV_ASSERT(A <= kMaxActions, "trop d'actions : {}", A);
            sl.sigma = rows_for(static_cast<std::uint32_t>(i), dt, na, true, frame);
            for (std::size_t j = 0; j < A; ++j) {
                const std::uint32_t c = L_.children[f.first_child + j];
                Slot& cs = slots[c - lo];
                cs.reach[0] = sl.reach[0];
                cs.reach[1] = sl.reach[1];
                cs.value = frame.take<V>(stride);
                V* cr = frame.take<V>(padded<V>(na));
                const V* sj = sl.sigma + j * na;
                for (std::size_t x = 0; x < na; ++x) cr[x] = sl.reach[a][x] * sj[x];
                cs.reach[a] = cr;
                if (a == o && !any_nonzero(cr, na)) {
                    // Nothing of the opponent gets here: worth 0 to every
                    // combo; the player's own sums still take their share.
                    cs.dead = true;
                    std::fill(cs.value, cs.value + nu, V(0));
                    for (std::size_t d = s_.subtree_spans[c].first; d < c; ++d) slots[d - lo].dead = true;
                    sums_only(c, sl.reach[u_], ws);
                }
            }
        }

        // Every live terminal, in lanes.
        terminal_values(terminals, n_terminals, slots, lo, ws);

        // Values and updates, bottom-up.
        for (std::size_t i = lo; i <= root; ++i) {
            const Slot& sl = slots[i - lo];
            const FlatNode& f = L_.nodes[i];
            if (sl.dead || !sl.value || f.kind != FlatKind::Decision) continue;
            const std::uint8_t a = f.player;
            const std::size_t A = f.child_count, na = n_[a];
            std::array<V*, kMaxActions> values{};
            for (std::size_t j = 0; j < A; ++j) values[j] = slots[L_.children[f.first_child + j] - lo].value;
            V* value = sl.value;
            if (a != u_) {
                std::copy(values[0], values[0] + nu, value);
                for (std::size_t j = 1; j < A; ++j) {
                    const V* __restrict vj = values[j];
                    for (std::size_t x = 0; x < nu; ++x) value[x] += vj[x];
                }
                continue;
            }
            std::fill(value, value + nu, V(0));
            for (std::size_t j = 0; j < A; ++j) {
                const V* __restrict sj = sl.sigma + j * na;
                const V* __restrict vj = values[j];
                for (std::size_t x = 0; x < nu; ++x) value[x] += sj[x] * vj[x];
            }
            if (s_.locks[i].has_value()) continue;
            Frame uf(ws);
            V* scratch = uf.take<V>(padded<V>(nu) * 2);
            codec_.update(tables_of(static_cast<std::uint32_t>(i)), nu, values.data(), value, sl.sigma,
                          sl.reach[u_], weight_factor(), s_.cfr_plus, scratch);
        }
    }

    // The values of terminals of one board for the walk's player, in one
    // sweep over the board's strength order per chunk of at most kLanes
    // terminals: a lane per opponent reach vector (terminals after the
    // player's own last action share their opponent's reach, and so the
    // lane's sums), half-width lanes when four do. Every value is, per combo of ours, made of three sums over the
    // opponent's reach there: the reach it beats (win), the reach it does not
    // lose to (not lost) and all the reach it can meet (meet). With P the pot
    // and I our investment at a showdown and `payoff` ours at a fold:
    //   showdown  P x win + P/2 x (not lost - win) - I x meet
    //   fold      payoff x meet
    // With 64-bit values each lane makes exactly the additions, in the same
    // order, of the terminal evaluated alone (the totals in combo order, the
    // running sums in strength order); with 32-bit values the totals are the
    // sweep's own and the showdown reads P/2 x (win + not lost) - I x meet.
    void terminal_values(const std::uint32_t* terminals, std::size_t count, const Slot* slots, std::size_t lo,
                         Workspace& ws) const {
        const std::uint8_t o = 1 - u_;
        Frame frame(ws);
        std::uint8_t* lane_of = frame.take<std::uint8_t>(count);
        for (std::size_t t = 0; t < count;) {
            const V* reach[kLanes];
            std::size_t lanes = 0, end = t;
            for (; end < count && end - t < kLanes; ++end) {
                const V* r = slots[terminals[end] - lo].reach[o];
                std::size_t k = 0;
                while (k < lanes && reach[k] != r) ++k;
                if (k == lanes) reach[lanes++] = r;
                lane_of[end] = static_cast<std::uint8_t>(k);
            }
            if (lanes <= 4) terminal_sweep<4>(terminals + t, end - t, reach, lanes, lane_of + t, slots, lo, ws);
            else terminal_sweep<8>(terminals + t, end - t, reach, lanes, lane_of + t, slots, lo, ws);
            t = end;
        }
    }

    template <std::size_t W>
    void terminal_sweep(const std::uint32_t* nodes, std::size_t count, const V* const* reach, std::size_t lanes,
                        const std::uint8_t* lane_of, const Slot* slots, std::size_t lo, Workspace& ws) const {
        using D = typename LaneSet<W>::D;
        using Row = std::conditional_t<kWide, D, typename LaneSet<W>::F>;  // opponent reach, as the walk holds it
        using Part = Row;                                                   // win and not lost per combo
        const std::uint8_t o = 1 - u_;
        const std::size_t nu = n_[u_], no = n_[o];
        Frame frame(ws);
        std::int32_t board = -1;
        std::uint64_t dealt = 0;
        for (std::size_t t = 0; t < count; ++t) {
            const FlatNode& f = L_.nodes[nodes[t]];
            dealt = f.dealt;
            if (f.kind == FlatKind::Showdown) {
                if (f.index < 0) fault("showdown sans board complet");
                KV_ASSERT(board < 0 || board == f.index, "terminaux de boards différents : {}", nodes[t]);
                board = f.index;
            }
        }
        // The opponent's reach, one row of lanes per combo (blocks turned
        // over at once), and a row of zeros for combos of ours that the
        // opponent does not hold.
        const std::size_t rows = padded<float>(no) + W;
        Row* R = frame.take<Row>(rows);
        for (std::size_t j = 0; j < no; j += W) {
            Row block[W];
            for (std::size_t k = 0; k < W; ++k) {
                block[k] = Row{};
                if (k < lanes) std::memcpy(&block[k], reach[k] + j, sizeof(Row));  // reach vectors are padded
            }
            if constexpr (W == 8) transpose8(block);
            else transpose4(block);
            for (std::size_t k = 0; k < W; ++k) R[j + k] = block[k];
        }
        R[no] = Row{};
        Part* win = frame.take<Part>(nu);
        Part* not_lost = frame.take<Part>(nu);
        D* card = frame.take<D>(52);  // running sums per card
        D* total_card = card;         // totals per card: with 64-bit values, their own
        std::fill(card, card + 52, D{});
        if constexpr (kWide) total_card = frame.take<D>(52);
        D total{};
        if (kWide || board < 0) total = combo_order_totals<D>(R, no, L_.card1[o].data(), L_.card2[o].data(), total_card);
        if (board >= 0) {
            const ShowdownOrder& order = L_.orders[static_cast<std::size_t>(board)];
            const RankedCombo* mine = L_.ranked.data() + order.begin[u_];
            const RankedCombo* theirs = L_.ranked.data() + order.begin[o];
            const D run = sweep_board<D>(R, mine, order.size[u_], theirs, order.size[o], L_.card1[o].data(),
                                         L_.card2[o].data(), L_.card1[u_].data(), L_.card2[u_].data(), card, win,
                                         not_lost, !kWide);
            // With 32-bit values, the sweep's totals are everybody's (the
            // opponent's combos holding a dealt card have no reach left).
            if constexpr (!kWide) total = run;
        }

        const std::uint8_t* c1 = L_.card1[u_].data();
        const std::uint8_t* c2 = L_.card2[u_].data();
        const std::int32_t* same = L_.same_combo[u_].data();
        const std::uint64_t* masks = L_.masks[u_].data();
        if constexpr (W == 4) {
            // Per combo of ours, each lane's three sums (win, not lost with
            // the opponent's copy of the combo, meet), turned over into one
            // run per lane; then each terminal's values from its lane's runs.
            const std::size_t stride = padded<double>(nu);  // a multiple of W
            double* wins = frame.take<double>(lanes * stride);
            double* not_losts = frame.take<double>(lanes * stride);
            double* meets = frame.take<double>(lanes * stride);
            for (std::size_t i = 0; i < nu; i += W) {
                D w[W], nl[W], meet[W];
                for (std::size_t k = 0; k < W; ++k) {
                    const std::size_t x = i + k < nu ? i + k : nu - 1;
                    // The opponent's copy of this very combo shares both
                    // cards: it was taken off twice, once per card, and ties
                    // if present.
                    const D sr = widen<D>(R[same[x] >= 0 ? static_cast<std::size_t>(same[x]) : no]);
                    meet[k] = total - total_card[c1[x]] - total_card[c2[x]] + sr;
                    w[k] = widen<D>(win[x]);
                    nl[k] = widen<D>(not_lost[x]) + sr;
                }
                transpose4(w), transpose4(nl), transpose4(meet);
                for (std::size_t k = 0; k < lanes; ++k) {
                    std::memcpy(wins + k * stride + i, &w[k], sizeof(D));
                    std::memcpy(not_losts + k * stride + i, &nl[k], sizeof(D));
                    std::memcpy(meets + k * stride + i, &meet[k], sizeof(D));
                }
            }
            for (std::size_t t = 0; t < count; ++t) {
                const FlatNode& f = L_.nodes[nodes[t]];
                const std::size_t k = lane_of[t];
                const double* __restrict wk = wins + k * stride;
                const double* __restrict nlk = not_losts + k * stride;
                const double* __restrict mk = meets + k * stride;
                V* __restrict out = slots[nodes[t] - lo].value;
                if (f.kind == FlatKind::Showdown) {
                    const double P = pot(f), half_P = 0.5 * P, I = invested(f);
                    for (std::size_t i = 0; i < nu; ++i) {
                        double v;
                        if constexpr (kWide) v = P * wk[i] + half_P * (nlk[i] - wk[i]) - I * mk[i];
                        else v = half_P * (wk[i] + nlk[i]) - I * mk[i];
                        out[i] = (masks[i] & dealt) ? V(0) : static_cast<V>(v);
                    }
                } else {
                    const double payoff = f.player == u_ ? pot(f) - invested(f) : -invested(f);
                    for (std::size_t i = 0; i < nu; ++i)
                        out[i] = (masks[i] & dealt) ? V(0) : static_cast<V>(payoff * mk[i]);
                }
            }
        } else {
            // Per combo of ours, all (up to eight) terminals at once, each
            // from its lane; then each terminal to its node.
            Lanes P{}, half_P{}, I{}, payoff{};
            LaneMask fold{}, pick{};
            bool showdowns = false;
            for (std::size_t t = 0; t < count; ++t) {
                const FlatNode& f = L_.nodes[nodes[t]];
                pick[t] = lane_of[t];
                if (f.kind == FlatKind::Showdown) {
                    showdowns = true;
                    P[t] = pot(f);
                    half_P[t] = 0.5 * P[t];
                    I[t] = invested(f);
                } else {
                    fold[t] = -1;
                    payoff[t] = f.player == u_ ? pot(f) - invested(f) : -invested(f);
                }
            }
            using Out = std::conditional_t<kWide, Lanes, FloatLanes>;
            const std::size_t out_rows = padded<float>(nu);
            Out* values = frame.take<Out>(out_rows);
            for (std::size_t i = 0; i < nu; ++i) {
                // (The opponent's copy of this very combo as above.)
                const D sr = widen<D>(R[same[i] >= 0 ? static_cast<std::size_t>(same[i]) : no]);
                const Lanes meet = permute_lanes(total - total_card[c1[i]] - total_card[c2[i]] + sr, pick);
                Lanes v = payoff * meet;
                if (showdowns) {
                    const Lanes w = permute_lanes(widen<D>(win[i]), pick);
                    const Lanes nl = permute_lanes(widen<D>(not_lost[i]) + sr, pick);
                    Lanes sd;
                    if constexpr (kWide) sd = P * w + half_P * (nl - w) - I * meet;
                    else sd = half_P * (w + nl) - I * meet;
                    v = fold ? v : sd;
                }
                if constexpr (kWide) values[i] = (masks[i] & dealt) ? Lanes{} : v;
                else values[i] = (masks[i] & dealt) ? FloatLanes{} : __builtin_convertvector(v, FloatLanes);
            }
            for (std::size_t i = nu; i < out_rows; ++i) values[i] = Out{};
            for (std::size_t i = 0; i < nu; i += kLanes) {
                Out block[kLanes];
                for (std::size_t k = 0; k < kLanes; ++k) block[k] = values[i + k];
                transpose8(block);
                for (std::size_t t = 0; t < count; ++t)
                    std::memcpy(slots[nodes[t] - lo].value + i, &block[t], sizeof(Out));  // value vectors are padded
            }
        }
    }

    void chance(const FlatNode& f, const V* r0, const V* r1, V* out, Workspace& ws) const {
        const ChanceInfo& info = L_.chances[static_cast<std::size_t>(f.index)];
        const std::size_t nu = n_[u_];
        const std::size_t branches = info.branch_end - info.branch_begin;
        Frame frame(ws);
        // Branch values are added in 64-bit, in branch order.
        double* acc;
        if constexpr (kWide) acc = out;
        else acc = frame.take<double>(padded<double>(nu));
        std::fill(acc, acc + nu, 0.0);
        if (info.split_here && s_.parallel && branches >= 2) {
            // Each branch owns its subtree's tables; its values land in this
            // frame and are added here, in branch order, exactly as below.
            const std::size_t stride = padded<V>(nu);
            V* all = frame.take<V>(branches * stride);
            bool* live = frame.take<bool>(branches);
            parallel_for(branches, [&](std::size_t k) {
                const FlushDenormals ftz;
                Workspace& own = s_.workspaces.local();
                Frame task(own);
                live[k] = run_branch(f, info, k, r0, r1, all + k * stride, own, task);
            });
            for (std::size_t k = 0; k < branches; ++k)
                if (live[k]) add_branch(info, k, all + k * stride, acc);
        } else {
            for (std::size_t k = 0; k < branches; ++k) {
                // The next branch's tables come from memory while this one is walked.
                if (k + 1 < branches)
                    prefetch_branch(L_.children[f.first_child + k + 1], L_.branches[info.branch_begin + k + 1]);
                Frame bf(ws);
                V* v = bf.take<V>(padded<V>(nu));
                if (run_branch(f, info, k, r0, r1, v, ws, bf)) add_branch(info, k, v, acc);
            }
        }
        if constexpr (!kWide)
            for (std::size_t i = 0; i < nu; ++i) out[i] = static_cast<V>(acc[i]);
    }

    // The next branch's nodes and tables come from memory while this one is
    // walked.
    void prefetch_branch(std::uint32_t child, const ChanceBranchInfo& b) const {
        const auto [lo, hi] = s_.subtree_spans[child];
        prefetch_entries(L_.nodes.data(), lo, hi + 1, false);
        prefetch_entries(s_.decision_tables.data(), lo, hi + 1, false);
        prefetch_entries(s_.locks.data(), lo, hi + 1, false);
        prefetch_entries(s_.subtree_spans.data(), child, child + 1, false);
        // A CFR pass reads every regret and the player's own sums, a best
        // response the opponent's sums, the EVs every sum.
        const std::size_t own_begin = u_ == 0 ? b.table_begin : b.table_split;
        const std::size_t own_end = u_ == 0 ? b.table_split : b.table_end;
        if constexpr (Mode == WalkMode::Cfr) {
            codec_.prefetch_regrets(b.table_begin, b.table_end);
            codec_.prefetch_sums(own_begin, own_end);
        } else if constexpr (Mode == WalkMode::BestResponse) {
            codec_.prefetch_sums(u_ == 0 ? b.table_split : b.table_begin, u_ == 0 ? b.table_end : b.table_split);
        } else {
            codec_.prefetch_sums(b.table_begin, b.table_end);
        }
    }

    // Walks branch k into v with both reach vectors cleared at the dealt card;
    // false (and v untouched) when the opponent has no reach left there.
    bool run_branch(const FlatNode& f, const ChanceInfo& info, std::size_t k, const V* r0, const V* r1, V* v,
                    Workspace& ws, Frame& frame) const {
        const ChanceBranchInfo& b = L_.branches[info.branch_begin + k];
        V* c0 = frame.take<V>(padded<V>(n_[0]));
        V* c1 = frame.take<V>(padded<V>(n_[1]));
        mask_reach(0, r0, b.card_mask, c0);
        mask_reach(1, r1, b.card_mask, c1);
        const std::uint32_t child = L_.children[f.first_child + k];
        const std::uint8_t o = 1 - u_;
        if (!any_nonzero(o == 0 ? c0 : c1, n_[o])) {
            sums_only(child, u_ == 0 ? c0 : c1, ws);
            return false;
        }
        walk(child, c0, c1, v, ws);
        return true;
    }

    // acc += factor x (the branch's values, and the same values relabelled
    // for every other card of its group).
    void add_branch(const ChanceInfo& info, std::size_t k, const V* v, double* acc) const {
        const ChanceBranchInfo& b = L_.branches[info.branch_begin + k];
        const std::size_t nu = n_[u_];
        const double factor = info.factor;
        if (b.member_begin == b.member_end) {
            for (std::size_t i = 0; i < nu; ++i) acc[i] += static_cast<double>(v[i]) * factor;
            return;
        }
        for (std::size_t i = 0; i < nu; ++i) {
            double sum = static_cast<double>(v[i]);
            for (std::uint32_t m = b.member_begin; m < b.member_end; ++m)
                sum += static_cast<double>(v[L_.perm_maps[u_][L_.member_perms[m]][i]]);
            acc[i] += sum * factor;
        }
    }

    // The rows the acting player plays at a node, written action-major
    // (sigma[j * n + i]): its lock, the current strategy (regret matching) in
    // a CFR walk, or its average strategy otherwise. With 64-bit tables a CFR
    // walk reads the current strategy kept beside the regrets.
    const V* rows_for(std::uint32_t node, const DecisionTables& dt, std::size_t n, bool current, Frame& frame) const {
        const std::size_t A = dt.action_count;
        if (const auto& lock = s_.locks[node]) {
            KV_ASSERT(lock->action_count == A, "verrou : {} probabilités pour {} actions", lock->action_count, A);
            KV_ASSERT(lock->per_combo ? lock->row_count() >= n : lock->row_count() >= 1,
                      "verrou : {} lignes pour {} combos", lock->row_count(), n);
            V* sigma = frame.take<V>(A * n);
            for (std::size_t i = 0; i < n; ++i) {
                const auto row = lock->row(i);
                for (std::size_t j = 0; j < A; ++j) sigma[j * n + i] = static_cast<V>(row[j]);
            }
            return sigma;
        }
        if (const V* kept = current ? codec_.current_rows(dt) : nullptr) return kept;
        V* sigma = frame.take<V>(A * n);
        V* scratch = frame.take<V>(padded<V>(n));
        if (current) codec_.regret_matching(dt, n, sigma, scratch);
        else codec_.average(dt, n, sigma, scratch);
        return sigma;
    }

    // Walks every child of a decision node into values[j] (nu values each).
    // With `sigma`, child j gets the acting player's reach times row j;
    // without, both reach vectors unchanged. A child where the opponent has
    // no reach left is worth 0 and only takes the player's strategy sums.
    // Above the first chance layer the children run as parallel tasks, each
    // on a workspace of its own; the values are the same either way.
    void walk_children(const FlatNode& f, const V* r0, const V* r1, const V* sigma, V* const* values,
                       Workspace& ws) const {
        const std::uint8_t a = f.player;
        const std::size_t A = f.child_count, na = n_[a];
        const V* reach_a = a == 0 ? r0 : r1;
        for_children(f.parallel_children && A >= 2, A,
                     [&](std::size_t j, Workspace& w) {
                         Frame frame(w);
                         const V* c0 = r0;
                         const V* c1 = r1;
                         const std::uint32_t child = L_.children[f.first_child + j];
                         if (sigma) {
                             V* cr = frame.take<V>(padded<V>(na));
                             const V* sj = sigma + j * na;
                             for (std::size_t i = 0; i < na; ++i) cr[i] = reach_a[i] * sj[i];
                             if (a != u_ && !any_nonzero(cr, na)) {
                                 std::fill(values[j], values[j] + n_[u_], V(0));
                                 sums_only(child, u_ == 0 ? r0 : r1, w);
                                 return;
                             }
                             (a == 0 ? c0 : c1) = cr;
                         }
                         walk(child, c0, c1, values[j], w);
                     },
                     ws);
    }

    void decision(std::uint32_t node, const FlatNode& f, const V* r0, const V* r1, V* out, Workspace& ws) const {
        const DecisionTables& dt = tables_of(node);
        const std::uint8_t a = f.player;
        const std::size_t A = f.child_count;
        const std::size_t na = n_[a], nu = n_[u_];
        KV_ASSERT(A <= kMaxActions, "trop d'actions : {}", A);
        Frame frame(ws);
        const V* reach_a = a == 0 ? r0 : r1;
        std::array<V*, kMaxActions> values{};
        const std::size_t stride = padded<V>(nu);
        V* block = frame.take<V>(A * stride);
        for (std::size_t j = 0; j < A; ++j) values[j] = block + j * stride;

        if constexpr (Mode == WalkMode::BestResponse) {
            if (a == u_) {
                // Each combo takes its best action on its own; a NaN never wins.
                walk_children(f, r0, r1, nullptr, values.data(), ws);
                std::fill(out, out + nu, -std::numeric_limits<V>::infinity());
                for (std::size_t j = 0; j < A; ++j)
                    for (std::size_t i = 0; i < nu; ++i)
                        if (values[j][i] > out[i]) out[i] = values[j][i];
                // A combo whose every action gave NaN has no value: say so
                // rather than -inf, which would pass for a tiny exploitability.
                for (std::size_t i = 0; i < nu; ++i)
                    if (out[i] == -std::numeric_limits<V>::infinity()) out[i] = std::numeric_limits<V>::quiet_NaN();
                return;
            }
        }

        const bool locked = s_.locks[node].has_value();
        const V* sigma = rows_for(node, dt, na, Mode == WalkMode::Cfr, frame);
        walk_children(f, r0, r1, sigma, values.data(), ws);

        if (a != u_) {
            // The opponent's probabilities are already in its reach.
            std::copy(values[0], values[0] + nu, out);
            for (std::size_t j = 1; j < A; ++j)
                for (std::size_t i = 0; i < nu; ++i) out[i] += values[j][i];
            return;
        }

        // The walk's player acts: its own probabilities weigh its own values
        // (added from 0 in action order).
        std::fill(out, out + nu, V(0));
        for (std::size_t j = 0; j < A; ++j) {
            const V* __restrict sj = sigma + j * na;
            const V* __restrict vj = values[j];
            V* __restrict o = out;
            for (std::size_t i = 0; i < nu; ++i) o[i] += sj[i] * vj[i];
        }
        if constexpr (Mode == WalkMode::Cfr) {
            if (locked) return;
            V* scratch = frame.take<V>(padded<V>(nu) * 2);
            codec_.update(dt, nu, values.data(), out, sigma, reach_a, weight_factor(), s_.cfr_plus, scratch);
        }
    }

    const Solver& s_;
    const SolverLayout& L_;
    std::uint8_t u_;
    Codec codec_;
    double t_weight_;
    std::size_t n_[2];
};

template <WalkMode Mode, class Codec>
std::vector<double> run(const Solver& s, std::uint8_t player, Codec codec) {
    using V = typename Codec::Value;
    KV_ASSERT(player < 2, "joueur hors plage : {}", player);
    const Walker<Codec, Mode> w(s, player, codec);
    const FlushDenormals ftz;
    Workspace& ws = s.workspaces.local();
    Frame frame(ws);
    const std::size_t n0 = s.oop_combos.size(), n1 = s.ip_combos.size();
    V* r0 = frame.take<V>(padded<V>(n0));
    V* r1 = frame.take<V>(padded<V>(n1));
    for (std::size_t i = 0; i < n0; ++i) r0[i] = static_cast<V>(s.oop_combos[i].weight);
    for (std::size_t i = 0; i < n1; ++i) r1[i] = static_cast<V>(s.ip_combos[i].weight);
    const std::size_t nu = player == 0 ? n0 : n1;
    V* out = frame.take<V>(padded<V>(nu));
    if (any_nonzero(player == 0 ? r1 : r0, player == 0 ? n1 : n0)) {
        w.walk(static_cast<std::uint32_t>(s.tree.root), r0, r1, out, ws);
    } else {
        std::fill(out, out + nu, V(0));
        w.sums_only(static_cast<std::uint32_t>(s.tree.root), player == 0 ? r0 : r1, ws);
    }
    return std::vector<double>(out, out + nu);
}

template <WalkMode Mode>
std::vector<double> run_any(const Solver& s, std::uint8_t player) {
    // Read-only walks never write the tables: the codecs' casts only satisfy
    // the common form.
    Solver& m = const_cast<Solver&>(s);
    switch (s.table_width) {
        case TableWidth::Wide: return run<Mode>(s, player, WideCodec(m, false));
        case TableWidth::Narrow: return run<Mode>(s, player, NarrowCodec(m));
        case TableWidth::Compact: return run<Mode>(s, player, CompactCodec(m, player));
        case TableWidth::Auto: break;
    }
    fault("largeur de table non résolue");
}

}  // namespace

std::vector<double> walk_from_root(const Solver& solver, WalkMode mode, std::uint8_t player) {
    switch (mode) {
        case WalkMode::BestResponse: return run_any<WalkMode::BestResponse>(solver, player);
        case WalkMode::Ev: return run_any<WalkMode::Ev>(solver, player);
        case WalkMode::Cfr: break;
    }
    fault("une passe CFR modifie le solveur : cfr_walk_from_root");
}

void cfr_walk_from_root(Solver& solver, std::uint8_t player) {
    switch (solver.table_width) {
        case TableWidth::Wide: run<WalkMode::Cfr>(solver, player, WideCodec(solver, true)); return;
        case TableWidth::Narrow: run<WalkMode::Cfr>(solver, player, NarrowCodec(solver)); return;
        case TableWidth::Compact:
            KV_ASSERT(solver.cfr_plus, "tables 16 bits : regrets planchers à 0 (CFR+) requis");
            run<WalkMode::Cfr>(solver, player, CompactCodec(solver, player));
            return;
        case TableWidth::Auto: break;
    }
    fault("largeur de table non résolue");
}

}  // namespace kestavo::detail
