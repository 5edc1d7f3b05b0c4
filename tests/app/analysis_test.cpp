/*
 * Checks the helpers that sit in front of the solvers: the text listing the active exploit leaks,
 * the signature string that identifies a spot, and the validity check that decides whether a spot
 * may go to its mode. Each test starts from default_spot_settings and edits one or two fields, so
 * every expected value follows from those defaults: a five-card river board, a 100 pot, a 9750
 * stack and hand AcKc. The last test pins the chip and sizing limits that each solver mode
 * enforces before any tree is built.
 */
#include "app/analysis.h"

#include <algorithm>
#include <functional>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace kestavo {
namespace {

TEST(Analysis, ActiveExploitLabels) {
    // Leaks print in a fixed order (IP overfold, IP overcall, OOP overfold, OOP donkbet) as whole
    // percentages. An absent leak is left out, so 0.2 and 0.1 give two entries.
    EXPECT_EQ(active_exploit_labels(0.2, std::nullopt, std::nullopt, 0.1), "IP overfold +20%, OOP donkbet +10%");
    EXPECT_EQ(active_exploit_labels(std::nullopt, std::nullopt, std::nullopt, std::nullopt), "");
    EXPECT_EQ(active_exploit_labels(0.28, 0.15, 0.3, 0.22),
              "IP overfold +28%, IP overcall +15%, OOP overfold +30%, OOP donkbet +22%");
    // 0.125 prints as 12%, not 13%, so the percentage is not rounded half up.
    EXPECT_EQ(active_exploit_labels(std::nullopt, 0.125, std::nullopt, std::nullopt), "IP overcall +12%");

    SpotSettings s = default_spot_settings();
    // The settings overload reads only leaks whose enabled flag is set, so the defaults show none.
    EXPECT_EQ(active_exploit_labels(s), "");
    s.exp_oop_overfold.enabled = true;
    s.exp_ip_overfold.value = 0.9;  // off: not shown
    // Enabling OOP overfold shows its default value of 15%, while the 0.9 written to the disabled
    // IP overfold is ignored.
    EXPECT_EQ(active_exploit_labels(s), "OOP overfold +15%");
}

TEST(Analysis, SpotSignature) {
    SpotSettings s = default_spot_settings();
    const std::string d = spot_signature(s);
    // Twelve fields are joined by bars: mode, board, OOP range, IP range, pot, sizing, stack,
    // hand, amount to call, the two extra opponent ranges and the leak labels. The last three are
    // empty by default.
    EXPECT_EQ(d, "River|AhKsQd2c7h|AA,KK,AKs|QQ,JJ,TT|100|1.0|9750|AcKc|30|||");
    EXPECT_EQ(std::count(d.begin(), d.end(), '|'), 11);

    s.mode = Mode::TurnRivers;
    s.opponent2_range = " 22+";
    s.exp_ip_overfold.enabled = true;
    // Fields are copied as typed, so the leading space of " 22+" survives, and the enabled IP
    // overfold adds its label in the last field.
    EXPECT_EQ(spot_signature(s), "TurnRivers|AhKsQd2c7h|AA,KK,AKs|QQ,JJ,TT|100|1.0|9750|AcKc|30| 22+||IP overfold +20%");

    // Every signed field changes it, even by one space; unsigned fields do not.
    const std::function<void(SpotSettings&)> changes[] = {
        [](SpotSettings& x) { x.board += " "; },       [](SpotSettings& x) { x.oop += " "; },
        [](SpotSettings& x) { x.ip += " "; },          [](SpotSettings& x) { x.pot += " "; },
        [](SpotSettings& x) { x.sizing += " "; },      [](SpotSettings& x) { x.effective_stack += " "; },
        [](SpotSettings& x) { x.my_hand += " "; },     [](SpotSettings& x) { x.to_call += " "; },
        [](SpotSettings& x) { x.opponent3_range = "AA"; },
        [](SpotSettings& x) { x.exp_oop_donkbet.enabled = true; },
        [](SpotSettings& x) { x.mode = Mode::Flop; },
    };
    // Each edit is applied to fresh defaults, so each case differs from d in one field alone.
    for (const auto& change : changes) {
        SpotSettings x = default_spot_settings();
        change(x);
        EXPECT_NE(spot_signature(x), d);
    }
    // Blind level, a disabled leak's value and the seats are not part of the signature, so
    // changing them keeps d.
    SpotSettings same = default_spot_settings();
    same.tournament_blind_level = "1/2";
    same.exp_ip_overfold.value = 0.5;
    same.seats.clear();
    EXPECT_EQ(spot_signature(same), d);
}

TEST(Analysis, SpotIsValid) {
    struct Case {
        const char* what;
        std::function<void(SpotSettings&)> edit;
        bool valid;
    };
    // The stack and pot must parse as 32-bit unsigned integers: a leading '+' or '0' is accepted,
    // while "4294967296", "1e3" and a zero pot are refused. The board's card count must match the
    // mode. The hand and the extra ranges are not checked outside the Assistant.
    const Case cases[] = {
        {"default river", [](SpotSettings&) {}, true},
        {"preflop", [](SpotSettings& s) { s.mode = Mode::Preflop; }, false},
        {"empty stack", [](SpotSettings& s) { s.effective_stack = ""; }, false},
        {"stack with sign", [](SpotSettings& s) { s.effective_stack = "+9750"; }, true},
        {"stack too large", [](SpotSettings& s) { s.effective_stack = "4294967296"; }, false},
        {"river with four cards", [](SpotSettings& s) { s.board = "AhKsQd2c"; }, false},
        {"turn with four cards",
         [](SpotSettings& s) {
             // Turn modes want four cards, so the board loses its river card along with the mode
             // change.
             s.mode = Mode::TurnUnified;
             s.board = "AhKsQd2c";
         },
         true},
        {"turn rivers with five cards", [](SpotSettings& s) { s.mode = Mode::TurnRivers; }, false},
        {"flop with three cards",
         [](SpotSettings& s) {
             s.mode = Mode::Flop;
             s.board = "AhKsQd";
         },
         true},
        {"bad oop range", [](SpotSettings& s) { s.oop = "AKx"; }, false},
        {"bad ip range", [](SpotSettings& s) { s.ip = "AA:2"; }, false},
        {"empty ranges parse", [](SpotSettings& s) { s.oop = s.ip = ""; }, true},
        {"bad pot", [](SpotSettings& s) { s.pot = "1e3"; }, false},
        {"pot of 0 chips", [](SpotSettings& s) { s.pot = "+0"; }, false},
        {"pot of 1 chip", [](SpotSettings& s) { s.pot = "01"; }, true},
        {"assistant with a pot of 0 chips",
         [](SpotSettings& s) {
             // Only the Assistant accepts a pot of zero chips; the river case above refuses "+0".
             s.mode = Mode::Assistant;
             s.pot = "+0";
         },
         true},
        {"bad sizing", [](SpotSettings& s) { s.sizing = "0.5,-1"; }, false},
        {"bad hand ignored in river", [](SpotSettings& s) { s.my_hand = "Zz"; }, true},
        {"extra ranges not checked", [](SpotSettings& s) { s.opponent2_range = "ZZ"; }, true},
        {"assistant", [](SpotSettings& s) { s.mode = Mode::Assistant; }, true},
        {"assistant ignores oop range and sizing",
         [](SpotSettings& s) {
             // The Assistant does not read the OOP range or the sizing, so an unparsable range and
             // an empty sizing both pass.
             s.mode = Mode::Assistant;
             s.oop = "AKx";
             s.sizing = "";
         },
         true},
        {"assistant bad hand",
         [](SpotSettings& s) {
             // A hand holding the same card twice is refused in Assistant mode, unlike the river
             // case that ignores a bad hand.
             s.mode = Mode::Assistant;
             s.my_hand = "AhAh";
         },
         false},
        {"assistant bad to_call",
         [](SpotSettings& s) {
             // A negative amount to call does not parse.
             s.mode = Mode::Assistant;
             s.to_call = "-1";
         },
         false},
        {"assistant bad ip",
         [](SpotSettings& s) {
             // The IP range is still parsed in Assistant mode.
             s.mode = Mode::Assistant;
             s.ip = "QQ,AKx";
         },
         false},
        {"assistant conflict is the job's to find",
         [](SpotSettings& s) {
             // In Assistant mode the validity check looks at the board's size here, not at clashes
             // between hand and board.
             s.mode = Mode::Assistant;
             s.board = "AhKsQd";
         },
         true},
    };
    for (const Case& c : cases) {
        SpotSettings s = default_spot_settings();
        c.edit(s);
        EXPECT_EQ(spot_is_valid(s), c.valid) << c.what;
    }
}

TEST(SpotIsValid, AssistantTakesNoBoardOrThreeToFiveCards) {
    // An empty or all-blank board stands for preflop, and three to five cards are accepted. One or
    // two cards are refused, and so is a card list with a leading space, since only a wholly blank
    // board counts as empty.
    const std::pair<const char*, bool> boards[] = {
        {"", true},         {"   ", true},         {"Qd", false},          {"QdJc", false},
        {"QdJc7h", true},   {"QdJc7h2s", true},   {"QdJc7h2s3d", true},   {" QdJc7h", false},
    };
    for (const auto& [board, valid] : boards) {
        SpotSettings s = default_spot_settings();
        s.mode = Mode::Assistant;
        s.board = board;
        EXPECT_EQ(spot_is_valid(s), valid) << '"' << board << '"';
    }
    // Only the Assistant has a preflop question: the solver modes still want their board.
    SpotSettings river = default_spot_settings();
    river.board = "";
    EXPECT_FALSE(spot_is_valid(river));
}

// n distinct pot fractions, "0.01,0.02,…" (n < 100).
std::string sizes_text(std::size_t n) {
    std::string text;
    // Each size is written with two decimals and a trailing comma, so n = 3 gives
    // "0.01,0.02,0.03,". At n = 100 the text "0.100" would repeat 0.10, hence the bound.
    for (std::size_t i = 1; i <= n; ++i) text += fmt::format("0.{:02},", i);
    return text;
}

TEST(Analysis, SpotsPastTheEnginesLimitsAreInvalidWhereTheyApply) {
    // A pot that passes 32 bits once both players are all in (pot + 2 x
    // stack) never reaches a solver. More sizes than a bet node holds stop
    // River only, the one mode that bets them all; the others bet the first.
    struct Case {
        const char* what;
        std::string sizing, pot, stack;
        bool valid_on_river, valid_elsewhere;
    };
    // 1431655765 × 3 = 4294967295, so the first all-in case sits exactly at 2^32 − 1, and one more
    // chip in either the pot or the stack passes it. The two extra sizes in the second case count
    // as repeats, so that list still holds 63.
    const Case cases[] = {
        {"63 sizings", sizes_text(63), "100", "9750", true, true},
        {"63 sizings and two repeats", sizes_text(63) + "0.63,0.010000001", "100", "9750", true, true},
        {"64 sizings", sizes_text(64), "100", "9750", false, true},
        {"99 sizings", sizes_text(99), "100", "9750", false, true},
        {"all in, the pot is 2^32 - 1", "1.0", "1431655765", "1431655765", true, true},
        {"one chip more behind", "1.0", "1431655765", "1431655766", false, false},
        {"one chip more in the pot", "1.0", "1431655766", "1431655765", false, false},
        {"3 billion each", "1.0", "3000000000", "3000000000", false, false},
        {"the largest pot with nothing behind", "1.0", "4294967295", "0", true, true},
        {"64 sizings past the chip limit", sizes_text(64), "3000000000", "3000000000", false, false},
    };
    // Each solver mode gets a board of the card count it requires, so only the sizing and chip
    // limits decide.
    const std::pair<Mode, const char*> modes[] = {
        {Mode::River, "AhKsQd2c7h"}, {Mode::TurnUnified, "AhKsQd2c"}, {Mode::TurnRivers, "AhKsQd2c"},
        {Mode::FlopUnified, "AhKsQd"}, {Mode::Flop, "AhKsQd"}};
    for (const auto& [mode, board] : modes) {
        for (const Case& c : cases) {
            SpotSettings s = default_spot_settings();
            s.mode = mode;
            s.board = board;
            s.sizing = c.sizing;
            s.pot = c.pot;
            s.effective_stack = c.stack;
            // Only River enforces the sizing count, while every mode enforces the chip limit.
            EXPECT_EQ(spot_is_valid(s), mode == Mode::River ? c.valid_on_river : c.valid_elsewhere)
                << mode_variant_name(mode) << ": " << c.what;
        }
    }
    // The Assistant takes no sizing and builds no tree.
    SpotSettings s = default_spot_settings();
    // In Assistant mode even 64 sizings and 3 billion chips on each side pass.
    s.mode = Mode::Assistant;
    s.sizing = sizes_text(64);
    s.pot = s.effective_stack = "3000000000";
    EXPECT_TRUE(spot_is_valid(s));
}

}  // namespace
}  // namespace kestavo
