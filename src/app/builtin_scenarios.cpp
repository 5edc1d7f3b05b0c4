/*
 * Holds the built-in scenario library as one constant table of twelve entries and hands it out as
 * a read-only span. Each entry pairs a title and a French description with the text of a spot file
 * and a heading index from 0 to 3. Every spot text keeps one key per line, each ending in a line
 * feed. Entries run in heading order, three per heading, which is what the header's promise and
 * its array of four headings rely on.
 */
#include "app/builtin_scenarios.h"

#include <array>

namespace kestavo {

namespace {

// Spot-file lines, one key each, ending with a line feed; an empty value is
// written "key =".
constexpr std::array<BuiltinScenario, 12> kScenarios = {{
    {
        "Polarized river — équilibre Nash analytique",
        "Le spot pédagogique de référence : OOP a AA (value pure) + 4 combos de bluff (56s), IP a KK et QQ (bluff-catchers purs). Sur board sec (A K Q 2 7 rainbow), un pot-sized bet rend KK et QQ indifférents entre call et fold. Théorie Nash : AA bet 100%, 56s bet 37.5%, KK call 50%.",
        "mode = river\n"
        "board = AhKsQd2c7h\n"
        "oop = AA,5h6h,5d6d,5c6c,5s6s\n"
        "ip = KK,QQ\n"
        "pot = 100\n"
        "sizing = 1.0\n"
        "pot_type = custom\n"
        "effective_stack = 1000\n",
        0,
    },
    {
        "BTN open vs BB defense — river dry",
        "Spot très fréquent en cash 6-max : BTN open standard (~45% range), BB call wide. Sur river K-7-2-4-9 (très dry), BTN polarise généralement.",
        "mode = river\n"
        "board = Kd7s2h4c9d\n"
        "oop = 22,33,44,55,66,77,88,99,TT,JJ,A2s+,K2s,K3s,K4s,K5s,K6s,K7s,K8s,K9s,KTs,KJs,KQs,Q5s,Q6s,Q7s,Q8s,Q9s,QTs,QJs,J7s,J8s,J9s,JTs,T8s,T9s,98s,87s,76s,65s,A7o,A8o,A9o,ATo,AJo,KTo,KJo,KQo,QJo,JTo\n"
        "ip = 22,33,44,55,66,77,88,99,TT,JJ,QQ,KK,AA,A2s,A3s,A4s,A5s,A6s,A7s,A8s,A9s,ATs,AJs,AQs,AKs,K2s,K3s,K4s,K5s,K6s,K7s,K8s,K9s,KTs,KJs,KQs,Q5s,Q6s,Q7s,Q8s,Q9s,QTs,QJs,J7s,J8s,J9s,JTs,T6s,T7s,T8s,T9s,96s,97s,98s,86s,87s,75s,76s,64s,65s,53s,54s,43s,A2o,A3o,A4o,A5o,A6o,A7o,A8o,A9o,ATo,AJo,AQo,AKo,K8o,K9o,KTo,KJo,KQo,Q9o,QTo,QJo,J9o,JTo,T9o,98o\n"
        "pot = 550\n"
        "sizing = 0.75\n"
        "pot_type = srp\n"
        "effective_stack = 9750\n",
        0,
    },
    {
        "Top set vs middle set — toxic river",
        "Spot pédagogique : tu as AA sur Ah-Tc-7d-2s, comment réagir si IP a TT (middle set) qui peut bet pour value ? Aide à comprendre les blockers et la conservation EV.",
        "mode = river\n"
        "board = AhTc7d2s5h\n"
        "oop = AA,KK,QQ,JJ,AKs,AKo,AQs,AQo\n"
        "ip = TT,77,A7s,A7o,76s\n"
        "pot = 800\n"
        "sizing = 0.66\n"
        "pot_type = srp\n"
        "effective_stack = 9100\n",
        0,
    },
    {
        "Population sur-folde BB vs BTN open",
        "Cas typique en NL2/NL5 cash en ligne : la BB folde 30% de trop. Comment ajuste ta range BTN open et tes c-bet pour punir ? Active 'IP folde plus'.",
        "mode = river\n"
        "board = Qh8c5s2d7c\n"
        "oop = 22,33,44,55,66,77,88,99,TT,JJ,A2s+,K2s,K3s,K4s,K5s,K6s,K7s,K8s,K9s,KTs,KJs,KQs,Q5s,Q6s,Q7s,Q8s,Q9s,QTs,QJs,J7s,J8s,J9s,JTs,T8s,T9s,98s,87s,76s,65s,A7o,A8o,A9o,ATo,AJo,KTo,KJo,KQo,QJo,JTo\n"
        "ip = 22,33,44,55,66,77,88,99,TT,JJ,A2s+,K2s+,Q5s+,J7s+,T6s+,96s+,85s+,74s+,64s+,53s+,A2o+,K8o+,Q9o+,J9o+,T9o,98o\n"
        "pot = 550\n"
        "sizing = 1.0\n"
        "pot_type = srp\n"
        "effective_stack = 9750\n"
        "exp_ip_overfold = true\n"
        "exp_ip_overfold_v = 0.30\n",
        1,
    },
    {
        "Population qui donk-bet trop sur flop ratté",
        "Adversaire OOP donk-bet trop sur les boards qu'il rate (Q-7-3 type). Active 'OOP donk-bet plus' pour modéliser ce leak et ajuster ta défense IP.",
        "mode = turn_rivers\n"
        "board = Qd7c3hKh\n"
        "oop = 22,33,44,55,66,77,88,99,TT,JJ,QQ,KK,A2s+,K9s+,Q9s+,J9s+,T9s,98s,ATo+,KJo+,QJo\n"
        "ip = 22,33,44,55,66,77,88,99,TT,JJ,A2s+,K9s+,Q9s+,J9s+,T9s,98s,ATo+,KJo+,QJo\n"
        "pot = 550\n"
        "sizing = 0.66\n"
        "pot_type = srp\n"
        "effective_stack = 9750\n"
        "exp_oop_donkbet = true\n"
        "exp_oop_donkbet_v = 0.25\n",
        1,
    },
    {
        "Sur-call IP en heads-up postflop",
        "L'adversaire IP est un calling-station qui paie 15% trop souvent en river. Tu peux value-bet plus thin et bluff moins. Active 'IP call plus'.",
        "mode = river\n"
        "board = Js9d6c2h5s\n"
        "oop = JJ,99,66,22,55,A5s,76s,87s,98s,T9s,KJs,AJs,QJs,J9s,KJo,AJo,QJo\n"
        "ip = KK,QQ,JJ,TT,99,88,77,AKs,AQs,AKo,AQo,KQs,KJs,QJs,JTs,T9s\n"
        "pot = 600\n"
        "sizing = 0.5\n"
        "pot_type = srp\n"
        "effective_stack = 9700\n"
        "exp_ip_overcall = true\n"
        "exp_ip_overcall_v = 0.15\n",
        1,
    },
    {
        "Push 10bb BTN vs BB call wide",
        "Tu es BTN avec 10bb (~1000 chips), BB défend large. Tu jam ATs : quelle est ton équité vs la range de call BB ?",
        "mode = assistant\n"
        "board =\n"
        "oop =\n"
        "ip = 22,33,44,55,66,77,88,99,TT,JJ,A2s+,K7s+,Q9s+,J9s+,T9s,A7o+,KTo+,QTo+,JTo\n"
        "pot = 250\n"
        "sizing = 1.0\n"
        "my_hand = AhTh\n"
        "to_call = 0\n"
        "pot_type = custom\n"
        "effective_stack = 1000\n"
        "tournament_type = mtt\n"
        "tournament_starting_stack = 1000\n"
        "tournament_blind_level = 50/100 ante 10\n",
        2,
    },
    {
        "Push 8bb CO vs BTN snap-call",
        "Bubble factor : tu push 8bb depuis CO avec 99, BTN snap call avec AK+. Quelle est ton équité brute ?",
        "mode = assistant\n"
        "board =\n"
        "oop =\n"
        "ip = TT,JJ,QQ,KK,AA,AQs,AKs,AKo\n"
        "pot = 250\n"
        "sizing = 1.0\n"
        "my_hand = 9h9c\n"
        "to_call = 0\n"
        "pot_type = custom\n"
        "effective_stack = 800\n"
        "tournament_type = mtt\n"
        "tournament_starting_stack = 800\n"
        "tournament_blind_level = 50/100 ante 10\n",
        2,
    },
    {
        "BB call vs SB push 6bb",
        "Heads-up de fin de SnG : SB push 6bb, tu défends BB. Avec A5o, est-ce un call rentable ?",
        "mode = assistant\n"
        "board =\n"
        "oop =\n"
        "ip = 22,33,44,55,66,77,88,99,TT,JJ,QQ,KK,AA,A2s+,K2s+,Q5s+,J7s+,T7s+,96s+,85s+,74s+,64s+,53s+,A2o+,K7o+,Q9o+,J9o+,T9o,98o\n"
        "pot = 800\n"
        "sizing = 1.0\n"
        "my_hand = AhTc\n"
        "to_call = 500\n"
        "pot_type = custom\n"
        "effective_stack = 600\n"
        "tournament_type = sng\n"
        "tournament_starting_stack = 600\n"
        "tournament_blind_level = 100/200 ante 25\n",
        2,
    },
    {
        "Flop monotone canonical (AhKhQh)",
        "Flop monotone classique. Avec ranges suit-invariantes (AA, KK, AKs, AKo, ...), l'abstraction des suits du solveur donne ~3-4× speedup. Démo de la perf.",
        "mode = flop\n"
        "board = AhKhQh\n"
        "oop = AA,KK,QQ,JJ,AKs,AKo\n"
        "ip = TT,99,AQs,AJs,KQs,KJs,QJs,JTs\n"
        "pot = 550\n"
        "sizing = 1.0\n"
        "pot_type = srp\n"
        "effective_stack = 9750\n",
        3,
    },
    {
        "Turn unifié CO open vs BB defend",
        "CO open standard, BB defend wide, turn AhKsQd2c. Le solveur CFR turn unifié optimise simultanément les decisions au turn (check/bet) et sur les 48 rivers.",
        "mode = turn_unified\n"
        "board = AhKsQd2c\n"
        "oop = 22,33,44,55,66,77,88,99,TT,JJ,A2s+,K2s+,Q5s+,J6s+,T6s+,95s+,84s+,74s+,63s+,53s+,A2o+,K7o+,Q8o+,J8o+,T8o+,97o+,87o,76o\n"
        "ip = 22,33,44,55,66,77,88,99,TT,JJ,A2s+,K6s+,Q8s+,J8s+,T7s+,96s+,86s+,75s+,64s+,54s,A8o+,KTo+,QTo+,J9o+,T9o\n"
        "pot = 550\n"
        "sizing = 0.75\n"
        "pot_type = srp\n"
        "effective_stack = 9750\n",
        3,
    },
    {
        "Turn rivers — agrégation 48 sub-spots",
        "Pour analyser un turn rapidement sans CFR unifié : moyenne les EVs sur les 48 rivers possibles. Plus rapide que turn_unified, suffisant pour les overviews.",
        "mode = turn_rivers\n"
        "board = AhKsQd2c\n"
        "oop = AA,KK,QQ,JJ,AKs,AKo\n"
        "ip = TT,99,AQs,AJs,KQs,KJs,QJs,JTs\n"
        "pot = 550\n"
        "sizing = 1.0\n"
        "pot_type = srp\n"
        "effective_stack = 9750\n",
        3,
    },
}};

}  // namespace

// The span views the static table directly, so it stays valid for the whole run and keeps the
// table's order: scenarios 0 to 2 fall under heading 0, 3 to 5 under heading 1, and so on. Adding
// a thirteenth initializer without raising the declared size of 12 is a compile error. With fewer
// initializers, the missing entries are value-initialized, with empty views and category 0.
std::span<const BuiltinScenario> builtin_scenarios() { return kScenarios; }

}  // namespace kestavo
