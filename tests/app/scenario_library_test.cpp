#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/analysis.h"
#include "app/analysis_job.h"
#include "app/builtin_scenarios.h"
#include "app/folders.h"
#include "app/result_colours.h"
#include "app/scenario_library.h"
#include "app/startup.h"
#include "app/window_results.h"
#include "../support/scratch.h"

namespace kestavo {
namespace {

using namespace std::chrono_literals;

void wait_for_result(AppState& app) {
    for (int i = 0; i < 120'000 && poll_analysis(app); ++i) std::this_thread::sleep_for(1ms);
    ASSERT_FALSE(app.analysis_busy) << "the analysis never answered";
}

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
        EXPECT_TRUE(spot_is_valid(*spot)) << s.title;
        if (spot->mode != Mode::Assistant) ++solver_rows_valid;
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

TEST(BuiltinScenarios, LoadingTheShortStackPushStartsItsPreflopAnalysis) {
    AppState app;
    app.scenario_library_open = true;
    LibraryReport report;
    report.load_builtin = builtin_scenarios()[6];
    apply_library_report(app, report, true);
    EXPECT_EQ(app.spot.mode, Mode::Assistant);
    EXPECT_EQ(app.spot.board, "");
    EXPECT_EQ(app.spot.my_hand, "AhTh");
    EXPECT_EQ(app.spot.tournament_blind_level, "50/100 ante 10");
    EXPECT_FALSE(app.scenario_library_open);
    // The start hides the load message, as for every other scenario.
    EXPECT_TRUE(app.analysis_busy);
    EXPECT_FALSE(app.status_line.text);
    wait_for_result(app);
    ASSERT_TRUE(app.current_result && app.current_result->has_value());
    const AnalysisReport& r = **app.current_result;
    ASSERT_TRUE(r.assistant);
    EXPECT_EQ(r.assistant->hand, *parse_hand("AhTh"));
    EXPECT_TRUE(r.assistant->street_text.starts_with("Préflop — ")) << r.assistant->street_text;
    app.analysis_receiver.reset();
    EXPECT_TRUE(wait_for_job_threads(30s));
}

// What each built-in's report must be, written out by hand from its spot
// text: the mode and pot it names, and the title the mode's kind and its one
// leak give (value × 100, no decimals), or, for the preflop Assistant rows,
// the hand.
struct BuiltinReport {
    Mode mode;
    std::uint32_t pot;
    std::string_view title;  // solver modes
    std::string_view hand;   // Assistant
};
constexpr BuiltinReport kBuiltinReports[12] = {
    {Mode::River, 100, "River — GTO", ""},
    {Mode::River, 550, "River — GTO", ""},
    {Mode::River, 800, "River — GTO", ""},
    {Mode::River, 550, "River — GTO + EXPLOITS (IP overfold +30%)", ""},
    {Mode::TurnRivers, 550, "Turn rivers canonical — GTO + EXPLOITS (OOP donkbet +25%)", ""},
    {Mode::River, 600, "River — GTO + EXPLOITS (IP overcall +15%)", ""},
    {Mode::Assistant, 250, "", "AhTh"},
    {Mode::Assistant, 250, "", "9h9c"},
    {Mode::Assistant, 800, "", "AhTc"},
    {Mode::Flop, 550, "Flop canonical — GTO", ""},
    {Mode::TurnUnified, 550, "Turn unifié canonical — GTO", ""},
    {Mode::TurnRivers, 550, "Turn rivers canonical — GTO", ""},
};

// Each built-in, loaded over the previous one's result, starts a job on
// exactly its spot and ends on a report of its own: its mode, its pot, its
// title (kind and leaks) or its hand.
TEST(BuiltinScenarios, EveryRowLoadedEndsOnItsOwnReport) {
    AppState app;
    const auto rows = builtin_scenarios();
    ASSERT_EQ(rows.size(), std::size(kBuiltinReports));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const BuiltinScenario& row = rows[i];
        const BuiltinReport& want = kBuiltinReports[i];
        SCOPED_TRACE(row.title);
        const SpotSettings loaded = *parse_spot_file(row.spot_text);
        app.scenario_library_open = true;
        LibraryReport report;
        report.load_builtin = row;
        apply_library_report(app, report, true);
        ASSERT_TRUE(app.analysis_busy);
        EXPECT_EQ(app.last_request, loaded);
        EXPECT_EQ(app.last_launched_signature, spot_signature(loaded));
        wait_for_result(app);
        ASSERT_TRUE(app.current_result);
        ASSERT_TRUE(app.current_result->has_value()) << app.current_result->error();
        const AnalysisReport& r = **app.current_result;
        EXPECT_EQ(r.mode, want.mode);
        EXPECT_EQ(r.pot, want.pot);
        if (want.mode == Mode::Assistant) {
            ASSERT_TRUE(r.assistant);
            EXPECT_EQ(r.assistant->hand, *parse_hand(want.hand));
            // No board: every one of the 1500 deals leaves the wide calling
            // range something to hold.
            EXPECT_EQ(r.assistant->street_text, "Préflop — 1500 runouts Monte Carlo");
            EXPECT_TRUE(r.title.starts_with("Assistant — équité ")) << r.title;
            EXPECT_TRUE(r.title.ends_with("% vs range adverse")) << r.title;
        } else {
            EXPECT_EQ(r.title, want.title);
        }
    }
    app.analysis_receiver.reset();
    EXPECT_TRUE(wait_for_job_threads(30s));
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

// With no scenario of the user's to list, the library says where to save
// them; when the per-user folder is refused, it says why nothing can be
// saved, as the start-up status line did.
TEST(ScenarioLibrary, WithNoScenarioTheHintSaysWhereToSaveOrWhyTheFolderIsRefused) {
    const LibraryHint hint = scenario_library_hint("/home/léa/torvanel/scenarios", std::nullopt);
    EXPECT_EQ(hint.text, "💡 Astuce : sauve tes propres scénarios dans /home/léa/torvanel/scenarios");
    EXPECT_TRUE(hint.colour == result_colours::text_muted);
    SharedTemporaryHome shared;
    shared.put_link_at_folder_name();
    const AppState app = make_app_state();
    const LibraryHint refused = scenario_library_hint(scenarios_dir(), app_dir_refusal());
    EXPECT_EQ(refused.text, app.status_line.text.value_or("?"));
    EXPECT_TRUE(refused.colour == kStatusErrorColour);
}

}  // namespace
}  // namespace kestavo
