/*
 * Checks the CSV export of a solver report byte for byte. The file holds comment lines with the
 * pot and the EVs, a blank line, the column line, then one row per hand class in grid order. An
 * exploit run adds two EV lines but keeps the baseline's table. A turn-rivers report fills only
 * the EV columns. Writing to disk either leaves the whole file or fails with the system's message
 * and no temporary. Expected tables are rebuilt here by rows() rather than taken from the
 * program's grid.
 */
#include "app/results_csv.h"

#include <map>

#include <gtest/gtest.h>

#include "../support/results_fixture.h"
#include "app/text_file.h"
#include "../support/scratch.h"

namespace kestavo {
namespace {

// The 169 rows of a table whose classes hold no value but those given, in
// grid order, written out independently of the program's own grid.
std::string rows(const std::map<std::string, std::string>& filled) {
    // Row r and column c name the class. The diagonal gives pairs and cells above it give suited
    // hands. Cells below it give offsuit hands with the higher rank first, so r=1, c=0 gives
    // "AKo".
    const std::string ranks = "AKQJT98765432";
    std::string out;
    for (std::size_t r = 0; r < 13; ++r) {
        for (std::size_t c = 0; c < 13; ++c) {
            std::string name;
            if (r == c) name = {ranks[r], ranks[r]};
            else if (r < c) name = {ranks[r], ranks[c], 's'};
            else name = {ranks[c], ranks[r], 'o'};
            const auto it = filled.find(name);
            // A given value begins with its own comma, so it supplies all five separators. A class
            // left out gets five empty cells.
            out += name + (it == filled.end() ? ",,,,," : it->second) + "\n";
        }
    }
    return out;
}

// The leading newline makes the blank line between the last comment line and the column names.
constexpr std::string_view kColumns =
    "\nclass,oop_bet_freq,ip_bet_freq_after_check,ip_call_freq_face_bet,oop_ev_class,ip_ev_class\n";

// The table of testing::river_matrices(), after the comment lines.
std::string river_table() {
    return std::string(kColumns) + rows({{"AA", ",0.2500,,,,"},
                                         {"KK", ",1.0000,,,,"},
                                         {"AKs", ",0.0000,,,,"},
                                         // JJ's NaN after a check leaves its cell empty.
                                         {"QQ", ",,0.5000,0.7500,,"},
                                         {"JJ", ",,,0.0000,,"},
                                         {"TT", ",,0.0625,0.1250,,"}});
}

// EVs carry an explicit sign and two decimals. The IP line pads with two spaces so the values line
// up.
constexpr std::string_view kRiverHead = "# torvanel — export CSV\n"
                                        "# Pot: 100 chips\n"
                                        "# EV OOP baseline: +41.27\n"
                                        "# EV IP baseline:  -3.10\n";

TEST(ResultsCsv, RiverReportByteForByte) {
    EXPECT_EQ(results_csv_text(testing::solver_report(testing::river_matrices())),
              std::string(kRiverHead) + river_table());
}

TEST(ResultsCsv, ExploitAddsTwoHeaderLinesAndNoRows) {
    StrategyMatrices x = testing::river_matrices();
    x.ev_oop = 45.0;
    x.ev_ip = -7.5;
    x.oop_bet = ClassMap{};
    // The exploit's changed EVs and its cleared OOP bet map reach only the two extra header lines.
    const std::string text = results_csv_text(testing::solver_report(testing::river_matrices(), x));
    const std::string head = std::string(kRiverHead) +
                             "# EV OOP exploit:  +45.00\n"
                             "# EV IP exploit:   -7.50\n";
    // The table is the baseline's, right after the sixth comment line.
    EXPECT_EQ(text, head + river_table());
}

// runout_matrices gives EV maps only. OOP values land in the fifth column and IP values in the
// sixth, written with four decimals.
TEST(ResultsCsv, TurnRapideReportFillsOnlyTheEvColumns) {
    const std::string want = std::string("# torvanel — export CSV\n"
                                         "# Pot: 100 chips\n"
                                         "# EV OOP baseline: +70.00\n"
                                         "# EV IP baseline:  +30.00\n") +
                             std::string(kColumns) +
                             rows({{"AA", ",,,,85.5000,"},
                                   {"KK", ",,,,-12.2500,"},
                                   {"AKs", ",,,,0.0000,"},
                                   {"QQ", ",,,,,20.0000"},
                                   {"TT", ",,,,,-7.1250"}});
    const std::string text =
        results_csv_text(testing::solver_report(testing::runout_matrices(), std::nullopt, Mode::TurnRivers));
    EXPECT_EQ(text, want);
    // 22 is the last grid cell, and it stays empty.
    EXPECT_TRUE(text.ends_with("\n22,,,,,\n"));

    StrategyMatrices x = testing::runout_matrices();
    // With two decimals this prints as -1.00. The exploit's IP EV is the fixture's +30.00,
    // unchanged.
    x.ev_oop = -1.005;
    const std::string with_exploit =
        results_csv_text(testing::solver_report(testing::runout_matrices(), x, Mode::TurnRivers));
    EXPECT_NE(with_exploit.find("# EV IP baseline:  +30.00\n# EV OOP exploit:  -1.00\n# EV IP exploit:   +30.00\n\nclass,"),
              std::string::npos);
}

TEST(ResultsCsv, WrittenWholeOrNotAtAll) {
    ScratchDir dir;
    const AnalysisReport r = testing::solver_report(testing::river_matrices());
    const auto path = dir.path() / "t.csv";
    ASSERT_TRUE(write_results_csv(path, r));
    EXPECT_EQ(read_text_file(path).value(), std::string(kRiverHead) + river_table());
    // The missing parent folder makes the write fail, and the error text is the system's message.
    const auto failed = write_results_csv(dir.path() / "absent" / "t.csv", r);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "No such file or directory");
    // Nothing but the one table in the folder: no temporary left.
    std::size_t files = 0;
    // Only regular files count, so a leftover temporary would raise the count above one.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

}  // namespace
}  // namespace kestavo
