#include <gtest/gtest.h>

#include <filesystem>

#include "app/analysis.h"
#include "app/builtin_scenarios.h"
#include "app/folders.h"
#include "app/window_results.h"
#include "../support/scratch.h"

namespace kestavo {
namespace {

TEST(BuiltinScenarios, TwelveRowsThreePerHeadingAllParse) {
    const auto rows = builtin_scenarios();
    ASSERT_EQ(rows.size(), 12u);
    std::size_t solver_rows_valid = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BuiltinScenario& s = rows[i];
        EXPECT_EQ(s.category, i / 3) << s.title;
        EXPECT_FALSE(s.description.empty()) << s.title;
        ASSERT_TRUE(s.spot_text.ends_with('\n')) << s.title;
        const auto spot = parse_spot_file(s.spot_text);
        ASSERT_TRUE(spot) << s.title;
        if (spot->mode != Mode::Assistant) {
            EXPECT_TRUE(spot_is_valid(*spot)) << s.title;
            ++solver_rows_valid;
        }
    }
    EXPECT_EQ(solver_rows_valid, 9u);
    EXPECT_EQ(rows[0].title, "Polarized river — équilibre Nash analytique");
    EXPECT_EQ(rows[11].title, "Turn rivers — agrégation 48 sub-spots");
    // An empty value is written without a blank after " =".
    EXPECT_NE(rows[6].spot_text.find("\nboard =\noop =\n"), std::string_view::npos);
    const auto flop = parse_spot_file(rows[9].spot_text);
    EXPECT_EQ(flop->mode, Mode::Flop);
    EXPECT_EQ(flop->board, "AhKhQh");
    const auto exploit = parse_spot_file(rows[3].spot_text);
    EXPECT_TRUE(exploit->exp_ip_overfold.enabled);
    EXPECT_DOUBLE_EQ(exploit->exp_ip_overfold.value, 0.30);
}

TEST(BuiltinScenarios, LoadingTheShortStackPushGivesAnAssistantSpotWithoutAnalysis) {
    AppState app;
    app.scenario_library_open = true;
    LibraryReport report;
    report.load_builtin = builtin_scenarios()[6];
    apply_library_report(app, report, true);
    EXPECT_EQ(app.spot.mode, Mode::Assistant);
    EXPECT_EQ(app.spot.board, "");
    EXPECT_EQ(app.spot.my_hand, "AhTh");
    EXPECT_EQ(app.spot.tournament_blind_level, "50/100 ante 10");
    EXPECT_FALSE(app.analysis_busy);
    EXPECT_FALSE(app.scenario_library_open);
    EXPECT_EQ(app.status_line.text, "📚 Scénario chargé : Push 10bb BTN vs BB call wide");
}

TEST(BuiltinScenarios, SavingUnderAPunctuatedNameReplacesTheSameFile) {
    ScratchDir dir;
    HomeGuard home(dir.path());
    AppState app;
    app.scenario_library_open = true;
    for (int i = 0; i < 2; ++i) {
        app.scenario_name = "  CO vs BB: 3bet/4bet  ";
        ScenarioNameReport ok;
        ok.ok = true;
        apply_scenario_name_report(app, ok, true);
        EXPECT_EQ(app.status_line.text, "📁 Scénario 'CO vs BB_ 3bet_4bet' sauvé");
    }
    EXPECT_FALSE(app.scenario_name);
    ASSERT_EQ(app.personal_scenarios.size(), 1u);
    EXPECT_EQ(app.personal_scenarios[0].path.filename(), "CO vs BB_ 3bet_4bet.spot");
    EXPECT_EQ(parse_spot_file(app.personal_scenarios[0].text), app.spot);
}

}  // namespace
}  // namespace kestavo
