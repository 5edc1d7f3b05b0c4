// The results as a user meets them in the program's window: the default
// River spot's matrices, a class's detail, the IP node selector, the export
// with its dialog answered by the test, the Préflop chart and the help
// window's cache page.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <filesystem>

#include "app/matrix_cells.h"
#include "app/text_file.h"
#include "real_app.h"
#include "results_fixture.h"
#include "ui/file_dialog.h"
#include "views/main_window.h"
#include "views/matrices_block.h"
#include "views/results_panel.h"

namespace kestavo::testing {
namespace {

const AnalysisReport* report_of(AppState& s) {
    return s.current_result && *s.current_result ? &**s.current_result : nullptr;
}

Rgba pixel_at(const RgbImage& img, ImVec2 p) {
    const std::uint8_t* c = img.pixel(static_cast<std::uint32_t>(p.x), static_cast<std::uint32_t>(p.y));
    return Rgba{c[0], c[1], c[2], 255};
}

// Puts the native dialogs back however the test ends.
struct ExportDialogsGuard {
    ~ExportDialogsGuard() { export_file_dialogs() = native_file_dialogs(); }
};

TEST(RealWindowResults, DefaultRiverMatricesClassDetailNodeAndExport) {
    RealApp app;
    // The default River spot is analysed by auto-solve right after the start.
    ASSERT_TRUE(app.wait_for_text("River — GTO", 20s));
    ASSERT_TRUE(app.wait_for_text("Stratégies OOP / IP — fréquence de BET par classe"));
    const AnalysisReport* report = report_of(app.state());
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->baseline.oop_bet);
    // Over the header's empty middle, so that no tooltip covers the cells.
    app.move_to(ImVec2(900, 30));

    // The OOP AA cell is painted with the ramp's colour of its value: read
    // beside its class name, inside the cell.
    const RgbImage shot = app.screenshot("results_panel");
    const auto aa = app.find_text("AA");
    ASSERT_TRUE(aa);
    const Rgba want = heatmap_color(report->baseline.oop_bet->at(hc("AA")));
    EXPECT_EQ(pixel_at(shot, ImVec2(aa->min.x - 5, aa->center().y)), want);

    // A click shows the class's detail under the matrices; the same click
    // hides it.
    ASSERT_TRUE(app.click("AA"));
    ASSERT_TRUE(app.run_until([&] { return app.state().selected_class == hc("AA"); }));
    app.scroll_at(ImVec2(1500, 600), 15);
    ASSERT_TRUE(app.wait_for_text("🔎 AA"));
    EXPECT_TRUE(app.shows("(reclique la même case pour fermer)"));
    app.move_to(ImVec2(900, 30));
    app.screenshot("class_detail");
    app.scroll_at(ImVec2(1500, 600), -15);
    ASSERT_TRUE(app.click("AA"));
    ASSERT_TRUE(app.run_until([&] { return !app.state().selected_class.has_value(); }));
    app.scroll_at(ImVec2(1500, 600), 15);
    EXPECT_TRUE(app.wait_until_gone("🔎 AA"));
    EXPECT_TRUE(app.shows("Fréquence BET :"));
    app.scroll_at(ImVec2(1500, 600), -15);

    // The IP selector switches IP's matrix to the call facing a bet.
    EXPECT_TRUE(app.shows("(P(BET) / OOP : P(BET))"));
    ASSERT_TRUE(app.click("IP après OOP check"));
    ASSERT_TRUE(app.click("IP face à OOP bet"));
    ASSERT_TRUE(app.wait_for_text("(P(CALL) / OOP : P(BET))"));
    EXPECT_EQ(app.state().spot.ip_view_node, IpNode::FacingBet);
    EXPECT_TRUE(app.shows("IP face à OOP bet  ▶"));

    // The export, with the save dialog answered here.
    ExportDialogsGuard guard;
    const std::filesystem::path chosen = app.home() / "mon_spot.png";
    export_file_dialogs().choose_save_path = [&](const FileChoice&) { return std::optional(chosen); };
    ASSERT_TRUE(app.click(kExportButtonLabel));
    ASSERT_TRUE(app.run_until([&] { return app.state().status_line.text.has_value(); }));
    EXPECT_EQ(app.state().status_line.text, "📷 Exporté : mon_spot_oop.png / mon_spot_ip.png / mon_spot.csv");
    for (const char* name : {"mon_spot_oop.png", "mon_spot_ip.png", "mon_spot.csv"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(app.home() / name)) << name;
    }
    EXPECT_TRUE(read_text_file(app.home() / "mon_spot.csv")->starts_with("# torvanel — export CSV\n# Pot: 100 chips\n"));
}

TEST(RealWindowResults, PreflopChartAndHelpCachePage) {
    RealApp app;
    ASSERT_TRUE(app.wait_for_text("River — GTO", 20s));

    ASSERT_TRUE(app.click("🎯 Préflop"));
    ASSERT_TRUE(app.wait_for_text("5bet / All-in"));
    // AcKc in the CO with 9750 chips at 400 a big blind: 24 BB, the open chart.
    EXPECT_TRUE(app.shows("· CO · 24 BB"));
    EXPECT_TRUE(app.shows("✅ OPEN-RAISE (2.5 BB)"));
    EXPECT_FALSE(app.shows("River — GTO"));
    app.move_to(ImVec2(900, 30));
    app.screenshot("preflop_chart");
    ASSERT_TRUE(app.click("3bet"));
    ASSERT_TRUE(app.wait_for_text("✅ 3BET"));
    EXPECT_EQ(app.state().spot.preflop_chart_tab, PresetChartKind::ThreeBetChart);

    ASSERT_TRUE(app.click("❓"));
    ASSERT_TRUE(app.wait_for_text(kHelpTitle));
    ASSERT_TRUE(app.wait_for_text("Pour les débutants : laisse le Mode sur 'Assistant'."));
    app.screenshot("help_text");
    ASSERT_TRUE(app.click("État du cache"));
    ASSERT_TRUE(app.wait_for_text("HITS CACHE"));
    EXPECT_TRUE(app.shows("SAUVEGARDES DISQUE"));
    EXPECT_FALSE(app.shows("ERREURS LECTURE"));
    EXPECT_TRUE(app.shows("Vider le cache"));
    app.screenshot("help_window");
    ASSERT_TRUE(app.click("Vider le cache"));
    ASSERT_TRUE(app.run_until([&] { return app.state().status_line.text.has_value(); }));
    EXPECT_EQ(app.state().status_line.text, "🗑 Cache vidé : 0 fichiers supprimés");
    app.press_key(XK_Escape);
    ASSERT_TRUE(app.run_until([&] { return !app.state().help_section.has_value(); }));

    // The Assistant's verdict card for the default hand and board.
    ASSERT_TRUE(app.click("⭐ Assistant"));
    ASSERT_TRUE(app.wait_for_text("Action recommandée", 20s));
    EXPECT_TRUE(app.shows("Ma main"));
    EXPECT_TRUE(app.shows("MON ÉQUITÉ"));
    app.move_to(ImVec2(900, 30));
    app.screenshot("assistant_verdict");
}

}  // namespace
}  // namespace kestavo::testing
