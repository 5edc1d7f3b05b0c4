#include "engine/walk.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "core/fault.h"
#include "core/pool.h"

namespace kestavo::detail {

namespace {

// Bump allocation on a workspace; the frame gives the memory back on exit.
class Frame {
public:
    explicit Frame(Workspace& ws) : ws_(ws), mark_(ws.mark()) {}
    ~Frame() { ws_.reset(mark_); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    double* take(std::size_t n) { return ws_.take(n); }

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

constexpr std::size_t kMaxActions = 64;

template <class Real, WalkMode Mode>
class Walker {
public:
    Walker(const Solver& s, std::uint8_t player, Real* regrets, Real* sums, double* cache = nullptr)
        : s_(s), L_(s.layout), u_(player), regrets_(regrets), sums_(sums), cache_(cache),
          t_weight_(static_cast<double>(s.iteration) + 1.0) {
        n_[0] = s.oop_combos.size();
        n_[1] = s.ip_combos.size();
    }

    // Fills out[0 .. n_u) with the node's values for the walk's player.
    void walk(std::uint32_t node, const double* r0, const double* r1, double* out, Workspace& ws) const {
        const FlatNode& f = L_.nodes[node];
        switch (f.kind) {
            case FlatKind::Showdown: return showdown(f, r0, r1, out);
            case FlatKind::Fold: return fold(f, r0, r1, out);
            case FlatKind::Chance: return chance(f, r0, r1, out, ws);
            case FlatKind::Decision: return decision(node, f, r0, r1, out, ws);
        }
    }

private:
    double pot(const FlatNode& f) const {
        return static_cast<double>(static_cast<std::uint32_t>(s_.tree.starting_pot + f.oop_invested + f.ip_invested));
    }
    double invested(const FlatNode& f) const { return static_cast<double>(u_ == 0 ? f.oop_invested : f.ip_invested); }

    // The opponent's total reach and its reach per card, summed in combo
    // order. Combos come by their higher card: each card first gets the run
    // of combos it heads, summed in registers, and only then the combos where
    // it is the lower card, which arrive later and never twice in a row. The
    // sums are the plain ones, term for term, without making every addition
    // wait for the one before through memory.
    void opponent_card_sums(std::uint8_t o, const double* ro, double& total, double* per_card) const {
        const std::size_t m = n_[o];
        const std::uint8_t* lo = L_.card1[o].data();
        const std::uint8_t* hi = L_.card2[o].data();
        std::fill(per_card, per_card + 52, 0.0);
        double all = 0;
        for (std::size_t j = 0; j < m;) {
            const std::uint8_t h = hi[j];
            double run = 0;
            for (; j < m && hi[j] == h; ++j) {
                const double r = ro[j];
                all += r;
                run += r;
                per_card[lo[j]] += r;
            }
            per_card[h] = run;
        }
        total = all;
    }

    void fold(const FlatNode& f, const double* r0, const double* r1, double* out) const {
        const std::uint8_t o = 1 - u_;
        const double* ro = o == 0 ? r0 : r1;
        const double payoff = f.player == u_ ? pot(f) - invested(f) : -invested(f);
        double total = 0, per_card[52];
        opponent_card_sums(o, ro, total, per_card);
        const auto& c1 = L_.card1[u_];
        const auto& c2 = L_.card2[u_];
        const auto& same = L_.same_combo[u_];
        const auto& masks = L_.masks[u_];
        for (std::size_t i = 0; i < n_[u_]; ++i) {
            if (masks[i] & f.dealt) {
                out[i] = 0;
                continue;
            }
            const double same_reach = same[i] >= 0 ? ro[same[i]] : 0.0;
            out[i] = payoff * (total - per_card[c1[i]] - per_card[c2[i]] + same_reach);
        }
    }

    void showdown(const FlatNode& f, const double* r0, const double* r1, double* out) const {
        if (f.board < 0) {
            // A showdown before the river card cannot come from the trees of
            // this engine; with no board to judge it, nobody wins it.
            fault("showdown sans board complet");
        }
        const std::uint8_t o = 1 - u_;
        const double* ro = o == 0 ? r0 : r1;
        const double P = pot(f), I = invested(f);
        const auto& order = L_.orders[static_cast<std::size_t>(f.board)];
        const auto& mine = order.ranked[u_];
        const auto& theirs = order.ranked[o];
        const std::size_t m = theirs.size(), nm = mine.size();
        std::fill(out, out + n_[u_], 0.0);

        // Combos holding a card dealt on the way have no reach left, so the
        // totals over the whole list are those of the combos live here.
        double total = 0, total_card[52];
        opponent_card_sums(o, ro, total, total_card);
        // One running sum over the opponent's combos in strength order. For
        // each group of equal hands of ours it first holds the combos we beat,
        // then, once the group's equals are added, those we do not lose to.
        double acc = 0, acc_card[52] = {};
        std::size_t io = 0;
        const auto& same = L_.same_combo[u_];
        for (std::size_t k = 0; k < nm;) {
            const HandValue v = mine[k].value;
            std::size_t end = k;
            while (end < nm && mine[end].value == v) ++end;
            for (; io < m && theirs[io].value < v; ++io) {
                const auto& t = theirs[io];
                const double r = ro[t.pos];
                acc += r;
                acc_card[t.card1] += r;
                acc_card[t.card2] += r;
            }
            for (std::size_t q = k; q < end; ++q) {
                const auto& e = mine[q];
                out[e.pos] = acc - acc_card[e.card1] - acc_card[e.card2];  // reach beaten
            }
            for (; io < m && theirs[io].value == v; ++io) {
                const auto& t = theirs[io];
                const double r = ro[t.pos];
                acc += r;
                acc_card[t.card1] += r;
                acc_card[t.card2] += r;
            }
            for (std::size_t q = k; q < end; ++q) {
                const auto& e = mine[q];
                // The opponent's copy of this very combo shares both cards: it
                // was taken off twice, once per card, and ties if present.
                const double same_reach = same[e.pos] >= 0 ? ro[same[e.pos]] : 0.0;
                const double win = out[e.pos];
                const double not_lost = acc - acc_card[e.card1] - acc_card[e.card2] + same_reach;
                const double meet = total - total_card[e.card1] - total_card[e.card2] + same_reach;
                out[e.pos] = P * win + 0.5 * P * (not_lost - win) - I * meet;
            }
            k = end;
        }
    }

    void chance(const FlatNode& f, const double* r0, const double* r1, double* out, Workspace& ws) const {
        const ChanceInfo& info = L_.chances[static_cast<std::size_t>(f.chance)];
        const std::size_t nu = n_[u_];
        const std::size_t branches = info.branch_end - info.branch_begin;
        std::fill(out, out + nu, 0.0);
        if (info.split_here && s_.parallel && branches >= 2) {
            // Each branch owns its subtree's tables; its values land in this
            // frame and are added here, in branch order, exactly as below.
            Frame frame(ws);
            double* all = frame.take(branches * nu);
            parallel_for(branches, [&](std::size_t k) {
                const FlushDenormals ftz;
                Workspace& own = s_.workspaces.local();
                Frame task(own);
                run_branch(f, info, k, r0, r1, all + k * nu, own, task);
            });
            for (std::size_t k = 0; k < branches; ++k) add_branch(info, k, all + k * nu, out);
            return;
        }
        for (std::size_t k = 0; k < branches; ++k) {
            Frame frame(ws);
            double* v = frame.take(nu);
            run_branch(f, info, k, r0, r1, v, ws, frame);
            add_branch(info, k, v, out);
        }
    }

    // Walks branch k into v with both reach vectors cleared at the dealt card.
    void run_branch(const FlatNode& f, const ChanceInfo& info, std::size_t k, const double* r0, const double* r1,
                    double* v, Workspace& ws, Frame& frame) const {
        const ChanceBranchInfo& b = L_.branches[info.branch_begin + k];
        double* c0 = frame.take(n_[0]);
        double* c1 = frame.take(n_[1]);
        for (std::size_t i = 0; i < n_[0]; ++i) c0[i] = (L_.masks[0][i] & b.card_mask) ? 0.0 : r0[i];
        for (std::size_t i = 0; i < n_[1]; ++i) c1[i] = (L_.masks[1][i] & b.card_mask) ? 0.0 : r1[i];
        walk(L_.children[f.first_child + k], c0, c1, v, ws);
    }

    // out += factor x (the branch's values, and the same values relabelled for
    // every other card of its group).
    void add_branch(const ChanceInfo& info, std::size_t k, const double* v, double* out) const {
        const ChanceBranchInfo& b = L_.branches[info.branch_begin + k];
        const std::size_t nu = n_[u_];
        const double factor = info.factor;
        if (b.member_begin == b.member_end) {
            for (std::size_t i = 0; i < nu; ++i) out[i] += v[i] * factor;
            return;
        }
        for (std::size_t i = 0; i < nu; ++i) {
            double sum = v[i];
            for (std::uint32_t m = b.member_begin; m < b.member_end; ++m)
                sum += v[L_.perm_maps[u_][L_.member_perms[m]][i]];
            out[i] += sum * factor;
        }
    }

    // The rows the acting player plays at a node, written action-major
    // (sigma[j * n + i]): its lock, the current strategy (regret matching) in
    // a CFR walk, or its average strategy otherwise.
    void strategy(std::uint32_t node, const DecisionTables& dt, std::size_t n, bool current, double* sigma,
                  double* total) const {
        const std::size_t A = dt.action_count;
        if (const auto& lock = s_.locks[node]) {
            KV_ASSERT(lock->action_count == A, "verrou : {} probabilités pour {} actions", lock->action_count, A);
            KV_ASSERT(lock->per_combo ? lock->row_count() >= n : lock->row_count() >= 1,
                      "verrou : {} lignes pour {} combos", lock->row_count(), n);
            for (std::size_t i = 0; i < n; ++i) {
                const auto row = lock->row(i);
                for (std::size_t j = 0; j < A; ++j) sigma[j * n + i] = row[j];
            }
            return;
        }
        normalise_rows((current ? regrets_ : sums_) + dt.offset, n, A, current, sigma, total);
    }

    // Rows are normalised sums: positive entries only (a NaN counts as 0) for
    // regrets, all of them for strategy sums; a combo whose total is not above
    // 0 plays uniformly.
    static void normalise_rows(const Real* __restrict table, std::size_t n, std::size_t A, bool positive_only,
                               double* __restrict sigma, double* __restrict total) {
        const double uniform = 1.0 / static_cast<double>(A);
        std::fill(total, total + n, 0.0);
        for (std::size_t j = 0; j < A; ++j) {
            const Real* __restrict col = table + j * n;
            double* __restrict sj = sigma + j * n;
            for (std::size_t i = 0; i < n; ++i) {
                double x = static_cast<double>(col[i]);
                if (positive_only) x = x > 0 ? x : 0.0;
                sj[i] = x;
                total[i] += x;
            }
        }
        // Written without a branch around the division so that it runs on
        // whole vectors.
        for (std::size_t j = 0; j < A; ++j) {
            double* __restrict sj = sigma + j * n;
            for (std::size_t i = 0; i < n; ++i) {
                const bool positive = total[i] > 0;
                const double q = sj[i] / (positive ? total[i] : 1.0);
                sj[i] = positive ? q : uniform;
            }
        }
    }

    // Walks every child of a decision node into values[j] (nu doubles each).
    // With `sigma`, child j gets the acting player's reach times row j;
    // without, both reach vectors unchanged. Above the first chance layer the
    // children run as parallel tasks, each on a workspace of its own; the
    // values are the same either way.
    void walk_children(const FlatNode& f, const double* r0, const double* r1, const double* sigma,
                       double* const* values, Workspace& ws) const {
        const std::uint8_t a = f.player;
        const std::size_t A = f.child_count, na = n_[a];
        const double* reach_a = a == 0 ? r0 : r1;
        auto one = [&](std::size_t j, Workspace& w) {
            Frame frame(w);
            const double* c0 = r0;
            const double* c1 = r1;
            if (sigma) {
                double* cr = frame.take(na);
                const double* sj = sigma + j * na;
                for (std::size_t i = 0; i < na; ++i) cr[i] = reach_a[i] * sj[i];
                (a == 0 ? c0 : c1) = cr;
            }
            walk(L_.children[f.first_child + j], c0, c1, values[j], w);
        };
        if (f.parallel_children && s_.parallel && A >= 2) {
            parallel_for(A, [&](std::size_t j) {
                const FlushDenormals ftz;
                one(j, s_.workspaces.local());
            });
        } else {
            for (std::size_t j = 0; j < A; ++j) one(j, ws);
        }
    }

    void decision(std::uint32_t node, const FlatNode& f, const double* r0, const double* r1, double* out,
                  Workspace& ws) const {
        const auto& dt_opt = s_.decision_tables[node];
        KV_ASSERT(dt_opt.has_value(), "nœud de décision sans table : {}", node);
        const DecisionTables& dt = *dt_opt;
        const std::uint8_t a = f.player;
        const std::size_t A = f.child_count;
        const std::size_t na = n_[a], nu = n_[u_];
        KV_ASSERT(A <= kMaxActions, "trop d'actions : {}", A);
        Frame frame(ws);
        const double* reach_a = a == 0 ? r0 : r1;
        std::array<double*, kMaxActions> values{};
        double* block = frame.take(A * nu);
        for (std::size_t j = 0; j < A; ++j) values[j] = block + j * nu;

        if constexpr (Mode == WalkMode::BestResponse) {
            if (a == u_) {
                // Each combo takes its best action on its own; a NaN never wins.
                walk_children(f, r0, r1, nullptr, values.data(), ws);
                std::fill(out, out + nu, -std::numeric_limits<double>::infinity());
                for (std::size_t j = 0; j < A; ++j)
                    for (std::size_t i = 0; i < nu; ++i)
                        if (values[j][i] > out[i]) out[i] = values[j][i];
                // A combo whose every action gave NaN has no value: say so
                // rather than -inf, which would pass for a tiny exploitability.
                for (std::size_t i = 0; i < nu; ++i)
                    if (out[i] == -std::numeric_limits<double>::infinity()) out[i] = std::numeric_limits<double>::quiet_NaN();
                return;
            }
        }

        const bool locked = s_.locks[node].has_value();
        double* scratch = frame.take(na);
        const double* sigma;
        if (Mode == WalkMode::Cfr && cache_ && !locked) {
            sigma = cache_ + dt.offset;
        } else {
            double* rows = frame.take(A * na);
            strategy(node, dt, na, Mode == WalkMode::Cfr, rows, scratch);
            sigma = rows;
        }
        walk_children(f, r0, r1, sigma, values.data(), ws);

        if (a != u_) {
            // The opponent's probabilities are already in its reach.
            std::copy(values[0], values[0] + nu, out);
            for (std::size_t j = 1; j < A; ++j)
                for (std::size_t i = 0; i < nu; ++i) out[i] += values[j][i];
            return;
        }

        // The walk's player acts: its own probabilities weigh its own values.
        for (std::size_t i = 0; i < nu; ++i) {
            double v = 0;
            for (std::size_t j = 0; j < A; ++j) v += sigma[j * na + i] * values[j][i];
            out[i] = v;
        }
        if constexpr (Mode == WalkMode::Cfr) {
            if (locked) return;
            Real* regrets = regrets_ + dt.offset;
            Real* sums = sums_ + dt.offset;
            const bool plus = s_.cfr_plus;
            // Linear averaging: iteration t adds reach x t to the sums.
            double* weight = scratch;
            for (std::size_t i = 0; i < nu; ++i) weight[i] = plus ? reach_a[i] * t_weight_ : reach_a[i];
            for (std::size_t j = 0; j < A; ++j) {
                Real* rj = regrets + j * nu;
                Real* sj = sums + j * nu;
                const double* vj = values[j];
                const double* pj = sigma + j * nu;
                for (std::size_t i = 0; i < nu; ++i) {
                    double next = (vj[i] + static_cast<double>(rj[i])) - out[i];
                    if (plus) next = next > 0 ? next : 0.0;  // regret matching+: floored, NaN to 0
                    rj[i] = static_cast<Real>(next);
                    sj[i] = static_cast<Real>(static_cast<double>(sj[i]) + weight[i] * pj[i]);
                }
            }
            // The rows just used are done with: keep the next current strategy.
            if (cache_) normalise_rows(regrets, nu, A, true, cache_ + dt.offset, scratch);
        }
    }

    const Solver& s_;
    const SolverLayout& L_;
    std::uint8_t u_;
    Real* regrets_;
    Real* sums_;
    double* cache_;  // current strategies, kept by CFR walks of 64-bit solvers
    double t_weight_;
    std::size_t n_[2];
};

template <class Real, WalkMode Mode>
std::vector<double> run(const Solver& s, std::uint8_t player, Real* regrets, Real* sums, double* cache = nullptr) {
    KV_ASSERT(player < 2, "joueur hors plage : {}", player);
    const Walker<Real, Mode> w(s, player, regrets, sums, cache);
    std::vector<double> r0(s.oop_combos.size()), r1(s.ip_combos.size());
    for (std::size_t i = 0; i < r0.size(); ++i) r0[i] = s.oop_combos[i].weight;
    for (std::size_t i = 0; i < r1.size(); ++i) r1[i] = s.ip_combos[i].weight;
    std::vector<double> out(player == 0 ? r0.size() : r1.size());
    const FlushDenormals ftz;
    Workspace& ws = s.workspaces.local();
    Frame frame(ws);
    w.walk(static_cast<std::uint32_t>(s.tree.root), r0.data(), r1.data(), out.data(), ws);
    return out;
}

template <WalkMode Mode>
std::vector<double> run_any(const Solver& s, std::uint8_t player) {
    // Read-only walks never write the tables: the casts only satisfy the
    // common signature.
    if (s.wide_tables)
        return run<double, Mode>(s, player, const_cast<double*>(s.regrets64.data()),
                                 const_cast<double*>(s.strategy_sums64.data()));
    return run<float, Mode>(s, player, const_cast<float*>(s.regrets32.data()),
                            const_cast<float*>(s.strategy_sums32.data()));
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

std::vector<double> cfr_walk_from_root(Solver& solver, std::uint8_t player) {
    if (solver.wide_tables)
        return run<double, WalkMode::Cfr>(solver, player, solver.regrets64.data(), solver.strategy_sums64.data(),
                                          solver.current_strategy.data());
    return run<float, WalkMode::Cfr>(solver, player, solver.regrets32.data(), solver.strategy_sums32.data());
}

}  // namespace kestavo::detail
