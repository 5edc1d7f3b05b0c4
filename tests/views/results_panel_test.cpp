#include "views/results_panel.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "../support/scratch.h"
#include "app/matrix_cells.h"
#include "app/text_file.h"
#include "core/file.h"
#include "harness.h"
#include "results_fixture.h"
#include "ui/file_dialog.h"
#include "ui/theme.h"
#include "views/matrices_block.h"

namespace kestavo::testing {
namespace {

// The central scroll area alone in a window tall enough for two blocks of
// matrices and the class detail.
struct ResultsFixture : ::testing::Test {
    HeadlessUi ui{ImVec2(1600, 3000)};
    AppState app;
    void SetUp() override {
        install_theme(1.0f);
        app.auto_solve = false;
        ui.set_body([this](FrameContext&) {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(1600, 3000));
            ImGui::Begin("##central", nullptr, ImGuiWindowFlags_NoDecoration);
            show_central_scroll_area(app);
            ImGui::End();
        });
    }
    void show(AnalysisMessage message) {
        app.current_result = std::move(message);
        ui.frame();
        ui.frame();
    }
    bool shows(std::string_view label) const { return ui.find_text(label).has_value(); }
};

// ImGui draws one wrapped text whole, seen or not, in one command of 16-bit
// indices: an error message longer than that still draws, and nothing
// drawn after it in the window (here: nothing seen) hides an overflow.
TEST(ResultsErrorView, AnErrorOfTwentyThousandCharactersDraws) {
    HeadlessUi ui{ImVec2(1600, 600)};
    install_theme(1.0f);
    const std::string message(20000, 'Z');
    ui.set_body([&](FrameContext&) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(1600, 600));
        ImGui::Begin("##central", nullptr, ImGuiWindowFlags_NoDecoration);
        show_error_view(message);
        ImGui::End();
    });
    ui.frame();
    ui.frame();
    EXPECT_TRUE(ui.find_text("Erreur"));
    EXPECT_TRUE(ui.find_text(std::string(100, 'Z')));
}

TEST_F(ResultsFixture, WhatShowsWithoutAResult) {
    ui.frame();
    EXPECT_TRUE(shows("Choisis ton board et tes ranges"));
    EXPECT_FALSE(shows("Calcul en cours…"));
    app.analysis_busy = true;
    ui.frame();
    EXPECT_TRUE(shows("Calcul en cours…"));

    // A running analysis keeps the last result on screen, and an error shows too.
    show(solver_report(river_matrices()));
    EXPECT_TRUE(shows("River — GTO"));
    EXPECT_FALSE(shows("Calcul en cours…"));
    show(std::unexpected(std::string("Range OOP : BadClass(\"AXs\")")));
    EXPECT_TRUE(shows("Erreur"));
    EXPECT_TRUE(shows("Range OOP : BadClass(\"AXs\")"));
    EXPECT_TRUE(shows("Vérifie le format des cartes et des ranges (icône Aide en haut)."));
}

TEST_F(ResultsFixture, TheReportKeepsItsViewWhateverTheModeButPreflop) {
    app.spot.mode = Mode::Assistant;
    show(solver_report(river_matrices()));
    EXPECT_TRUE(shows("EV VOTRE JOUEUR"));
    app.spot.mode = Mode::Preflop;
    ui.frame();
    EXPECT_FALSE(shows("EV VOTRE JOUEUR"));
    EXPECT_TRUE(shows("5bet / All-in"));
}

TEST_F(ResultsFixture, AssistantVerdictTilesAndReason) {
    AnalysisReport r;
    r.title = "Assistant";
    r.pot = 130;
    r.elapsed_ms = 12.4;
    AssistantOutcome o;
    o.street_text = "River (calcul exact)";
    o.combos_text = "18 combos modélisés";
    o.explanation = "Ton équité dépasse le seuil des pot odds.";
    o.equity = 0.62;
    o.required_equity = 0.2;
    o.ev_call = 12;
    o.hand = *parse_hand("AhKh");
    o.verdict = AssistantVerdict::Call;
    r.assistant = o;
    show(r);
    for (const char* label : {"Ma main", "AhKh", "Situation", "River (calcul exact)", "18 combos modélisés",
                              "Action recommandée", "▶ CALL", "MON ÉQUITÉ", "62.0%", "SEUIL POT ODDS", "EV RAISE (POT)",
                              "📝 Pourquoi cette recommandation ?", "Ton équité dépasse le seuil des pot odds.",
                              "Temps de calcul : 12 ms"}) {
        EXPECT_TRUE(shows(label)) << label;
    }
    EXPECT_FALSE(shows("Stratégies OOP / IP"));
}

TEST_F(ResultsFixture, SolverViewHeaderAndHeadings) {
    show(solver_report(river_matrices()));
    for (const char* label : {"EV VOTRE JOUEUR", "+41.27", "EV ADVERSAIRE", "ITÉRATIONS", "River — GTO", "Vue OOP : ",
                              "Vue IP : ", "(P(BET) / OOP : P(BET))", "📷  Exporter PNG + CSV",
                              "Stratégies OOP / IP — fréquence de BET par classe", "◀  OOP (votre joueur) — au root",
                              "IP après OOP check  ▶", "Fréquence BET :", "Check 55%", "Bet 100% 45%"}) {
        EXPECT_TRUE(shows(label)) << label;
    }
    // An averaged result: no selector, only the button; EV cells.
    show(solver_report(runout_matrices(), std::nullopt, Mode::TurnRivers));
    EXPECT_FALSE(shows("Vue OOP : "));
    EXPECT_FALSE(shows("Vue IP : "));
    EXPECT_TRUE(shows("📷  Exporter PNG + CSV"));
    EXPECT_TRUE(shows("EV moyenne par classe (OOP / IP)"));
    EXPECT_TRUE(shows("EV / pot :"));
    EXPECT_TRUE(shows("+85.5"));
}

TEST_F(ResultsFixture, ClickingACellSelectsTogglesAndSwitches) {
    show(solver_report(river_matrices()));
    ASSERT_TRUE(ui.click("AA"));
    EXPECT_EQ(app.selected_class, hc("AA"));
    ui.frame();
    EXPECT_TRUE(shows("🔎 AA"));
    EXPECT_TRUE(shows("(reclique la même case pour fermer)"));
    EXPECT_TRUE(shows("GTO :"));
    EXPECT_FALSE(shows("Exploit :"));
    ASSERT_TRUE(ui.click("KK"));
    EXPECT_EQ(app.selected_class, hc("KK"));
    ASSERT_TRUE(ui.click("KK"));
    EXPECT_FALSE(app.selected_class);
    ui.frame();
    EXPECT_FALSE(shows("🔎 KK"));
    // A class outside both ranges.
    ASSERT_TRUE(ui.click("72o"));
    ui.frame();
    EXPECT_TRUE(shows("hors range pour cette classe"));
}

TEST_F(ResultsFixture, ExploitBlocksShareOneSelection) {
    StrategyMatrices x = river_matrices();
    x.ev_oop = 45;
    show(solver_report(river_matrices(), x));
    for (const char* label : {"EV OOP GTO", "EV OOP EXPLOIT", "Δ EV OOP", "+3.73", "⚖  Stratégie GTO (équilibre Nash baseline)",
                              "⚡  Stratégie EXPLOITATIVE (ajustée à la population)"}) {
        EXPECT_TRUE(shows(label)) << label;
    }
    EXPECT_FALSE(shows("EV ADVERSAIRE"));
    // Four matrices: AA is drawn in each, the exploit OOP one third.
    const auto cells = ui.find_all_text("AA");
    ASSERT_EQ(cells.size(), 4u);
    ui.click_at(cells[2].center());
    EXPECT_EQ(app.selected_class, hc("AA"));
    ui.frame();
    EXPECT_TRUE(shows("GTO :"));
    EXPECT_TRUE(shows("Exploit :"));
    // Clicking it in the other block closes it.
    ui.click_at(ui.find_all_text("AA")[0].center());
    EXPECT_FALSE(app.selected_class);
}

TEST_F(ResultsFixture, NodeSelectorsChooseTheMapsAndHideWithoutData) {
    show(solver_report(river_matrices()));
    // A combo's list shows from the frame after it opens.
    ASSERT_TRUE(ui.click("IP après OOP check"));
    ui.frame();
    ASSERT_TRUE(ui.click("IP face à OOP bet"));
    EXPECT_EQ(app.spot.ip_view_node, IpNode::FacingBet);
    ui.frame();
    EXPECT_TRUE(shows("(P(CALL) / OOP : P(BET))"));
    EXPECT_TRUE(shows("IP face à OOP bet  ▶"));
    // IP facing a bet has no mix: the share bar of the solved range.
    EXPECT_TRUE(shows("Call 20%"));
    EXPECT_TRUE(shows("Fold 80%"));

    ASSERT_TRUE(ui.click("OOP au root (check/bet)"));
    ui.frame();
    ASSERT_TRUE(ui.click("OOP face à IP bet"));
    EXPECT_EQ(app.spot.oop_view_node, OopNode::FacingBet);

    // A result without OOP facing-bet data hides the selector; the node stays.
    StrategyMatrices m = river_matrices();
    m.oop_call_vs_bet.reset();
    show(solver_report(m));
    EXPECT_FALSE(shows("Vue OOP : "));
    EXPECT_TRUE(shows("Vue IP : "));
    EXPECT_EQ(app.spot.oop_view_node, OopNode::FacingBet);
    EXPECT_TRUE(shows("◀  OOP face à IP bet"));
}

TEST_F(ResultsFixture, ShareBarIsTheSolvedRangesNotTheSpotsTexts) {
    app.spot.oop_view_node = OopNode::FacingBet;
    app.spot.ip_view_node = IpNode::FacingBet;
    show(solver_report(river_matrices()));
    // OOP: AA and KK keep 3 combos each beside the board, calling 100% and 50%.
    ASSERT_TRUE(shows("Call 75%"));
    ASSERT_TRUE(shows("Call 20%"));
    // Edits after the solve: other ranges, another board, texts that do not
    // read. The bars still describe the ranges that were solved.
    app.spot.oop = "KK";
    app.spot.ip = "QQ";
    app.spot.board = "2c3c4c5c6c";
    ui.frame();
    EXPECT_TRUE(shows("Call 75%"));
    EXPECT_TRUE(shows("Fold 25%"));
    EXPECT_TRUE(shows("Call 20%"));
    EXPECT_TRUE(shows("Fold 80%"));
    app.spot.oop = "AX";
    app.spot.board = "";
    ui.frame();
    EXPECT_TRUE(shows("Call 75%"));
    EXPECT_TRUE(shows("Call 20%"));
}

// ---- Export ----------------------------------------------------------------------

struct ExportFixture : ResultsFixture {
    ScratchDir dir;
    std::optional<std::filesystem::path> answer;
    bool replace_answer = false;
    int asked = 0;
    std::vector<FileChoice> choices;
    std::vector<std::vector<std::filesystem::path>> replace_asked;
    void SetUp() override {
        ResultsFixture::SetUp();
        FileDialogs d;
        d.choose_save_path = [this](const FileChoice& c) {
            ++asked;
            choices.push_back(c);
            return answer;
        };
        d.confirm_replace = [this](std::span<const std::filesystem::path> paths) {
            replace_asked.emplace_back(paths.begin(), paths.end());
            return replace_answer;
        };
        export_file_dialogs() = d;
        show(solver_report(river_matrices()));
    }
    void TearDown() override { export_file_dialogs() = native_file_dialogs(); }
    // The table of river_matrices() as exported: its comment lines, its
    // columns, the rows of the classes it fills and its last rows, among the
    // 169 of the grid (ResultsCsv.RiverReportByteForByte has the whole text).
    static void expect_river_table(const std::filesystem::path& csv_path) {
        const std::string csv = read_text_file(csv_path).value();
        EXPECT_TRUE(csv.starts_with("# torvanel — export CSV\n"
                                    "# Pot: 100 chips\n"
                                    "# EV OOP baseline: +41.27\n"
                                    "# EV IP baseline:  -3.10\n"
                                    "\n"
                                    "class,oop_bet_freq,ip_bet_freq_after_check,ip_call_freq_face_bet,oop_ev_class,ip_ev_class\n"
                                    "AA,0.2500,,,,\n"
                                    "AKs,0.0000,,,,\n"
                                    "AQs,,,,,\n"))
            << csv.substr(0, 400);
        for (const char* row : {"\nAKo,,,,,\nKK,1.0000,,,,\n", "\nQQ,,0.5000,0.7500,,\n", "\nJJ,,,0.0000,,\n",
                                "\nTT,,0.0625,0.1250,,\n"})
            EXPECT_NE(csv.find(row), std::string::npos) << row;
        EXPECT_TRUE(csv.ends_with("\n32o,,,,,\n22,,,,,\n"));
        EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4 + 2 + 169);
    }
    std::set<std::string> files() const {
        std::set<std::string> out;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
            if (e.is_regular_file()) out.insert(std::filesystem::relative(e.path(), dir.path()).string());
        }
        return out;
    }
};

TEST_F(ExportFixture, WritesBothImagesAndTheTableBesideTheChosenName) {
    answer = dir.path() / "mon_spot.png";
    ASSERT_TRUE(ui.click(kExportButtonLabel));
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].title, "Exporter le résultat (base du nom — .png et .csv seront générés)");
    EXPECT_EQ(choices[0].filter_name, "PNG/CSV");
    EXPECT_EQ(choices[0].extensions, std::vector<std::string>{"png"});
    EXPECT_EQ(choices[0].default_name, "mon_spot.png");
    EXPECT_TRUE(replace_asked.empty());  // nothing there to replace
    EXPECT_EQ(app.status_line.text, "📷 Exporté : mon_spot_oop.png / mon_spot_ip.png / mon_spot.csv");
    EXPECT_EQ(app.status_line.colour, kStatusOkColour);
    EXPECT_EQ(files(), (std::set<std::string>{"mon_spot_oop.png", "mon_spot_ip.png", "mon_spot.csv"}));
    expect_river_table(dir.path() / "mon_spot.csv");
}

TEST_F(ExportFixture, BaseNameLosesOnlyItsLastExtension) {
    std::filesystem::create_directory(dir.path() / "d");
    answer = dir.path() / "d" / "a.b.png";
    export_current_result(app);
    EXPECT_EQ(app.status_line.text, "📷 Exporté : a.b_oop.png / a.b_ip.png / a.b.csv");
    answer = dir.path() / "sans_extension";
    export_current_result(app);
    EXPECT_EQ(app.status_line.text, "📷 Exporté : sans_extension_oop.png / sans_extension_ip.png / sans_extension.csv");
}

TEST_F(ExportFixture, CancelChangesNothingAndAFailureStopsAtTheFirstFile) {
    app.status_line.text = "avant";
    answer.reset();
    export_current_result(app);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(app.status_line.text, "avant");
    EXPECT_TRUE(files().empty());

    answer = dir.path() / "absent" / "mon_spot.png";
    export_current_result(app);
    EXPECT_EQ(app.status_line.text, "❌ Export impossible : No such file or directory");
    EXPECT_EQ(app.status_line.colour, kStatusErrorColour);
    EXPECT_TRUE(files().empty());

    // A folder that is a file: the OOP image fails, nothing else is tried.
    put(dir.path() / "plein", "x");
    answer = dir.path() / "plein" / "mon_spot.png";
    export_current_result(app);
    EXPECT_EQ(app.status_line.text, "❌ Export impossible : Not a directory");
    EXPECT_EQ(files(), std::set<std::string>{"plein"});
}

// The name chosen in the save dialog is never written, so the dialog must
// not ask about it; the three files that are written are asked about once,
// those already there by name.
TEST_F(ExportFixture, FilesAlreadyThereAreAskedAboutOnceBeforeAnyIsReplaced) {
    namespace fs = std::filesystem;
    answer = dir.path() / "mon_spot.png";
    export_current_result(app);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_FALSE(choices[0].dialog_confirms_replace);
    const fs::path oop = dir.path() / "mon_spot_oop.png", ip = dir.path() / "mon_spot_ip.png",
                   csv = dir.path() / "mon_spot.csv";
    put(oop, "ancienne image OOP");
    put(csv, "ancien tableau");
    put(dir.path() / "mon_spot.png", "le nom choisi");
    fs::remove(ip);

    // Declined: the one question named the two files there; nothing written,
    // the status as it was.
    app.status_line.text = "avant";
    app.status_line.colour = kStatusOkColour;
    export_current_result(app);
    EXPECT_EQ(replace_asked, (std::vector<std::vector<fs::path>>{{oop, csv}}));
    EXPECT_EQ(read_text_file(oop).value(), "ancienne image OOP");
    EXPECT_EQ(read_text_file(csv).value(), "ancien tableau");
    EXPECT_FALSE(fs::exists(ip));
    EXPECT_EQ(read_text_file(dir.path() / "mon_spot.png").value(), "le nom choisi");
    EXPECT_EQ(app.status_line.text, "avant");

    // All three there, declined again: each kept byte for byte.
    put(ip, "ancienne image IP");
    replace_asked.clear();
    export_current_result(app);
    EXPECT_EQ(replace_asked, (std::vector<std::vector<fs::path>>{{oop, ip, csv}}));
    for (const auto& [p, bytes] : {std::pair{oop, "ancienne image OOP"}, std::pair{ip, "ancienne image IP"},
                                   std::pair{csv, "ancien tableau"}}) {
        EXPECT_EQ(read_text_file(p).value(), bytes) << p;
    }
    EXPECT_EQ(app.status_line.text, "avant");

    // Accepted: all three replaced.
    replace_answer = true;
    replace_asked.clear();
    export_current_result(app);
    EXPECT_EQ(replace_asked.size(), 1u);
    EXPECT_EQ(app.status_line.text, "📷 Exporté : mon_spot_oop.png / mon_spot_ip.png / mon_spot.csv");
    expect_river_table(csv);
    for (const fs::path& p : {oop, ip}) {
        std::ifstream in(p, std::ios::binary);
        std::string magic(4, '\0');
        in.read(magic.data(), 4);
        EXPECT_EQ(magic, "\x89PNG") << p;
    }
    EXPECT_EQ(read_text_file(dir.path() / "mon_spot.png").value(), "le nom choisi");
}

TEST_F(ExportFixture, NothingToExportWithoutASolverResult) {
    app.current_result = std::unexpected(std::string("Pot : invalid digit found in string"));
    answer = dir.path() / "mon_spot.png";
    export_current_result(app);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(files().empty());
}

// An export killed in the middle leaves its temporaries beside the files it
// was writing; the next export into that folder tidies them, as a spot save
// tidies its own folder.
TEST_F(ExportFixture, AnExportTidiesItsFolderOfOldTemporariesOfKilledExports) {
    namespace fs = std::filesystem;
    const fs::path old_csv = dir.path() / replacing_temporary_name("hier.csv", 4242, 3);
    const fs::path old_png = dir.path() / replacing_temporary_name("hier_oop.png", 4242, 1);
    const fs::path young = dir.path() / replacing_temporary_name("hier_ip.png", 4243, 2);
    // Another program's temporary, of the shape many programs use.
    const fs::path foreign = dir.path() / ".rapport.xlsx.4242-0.tmp";
    for (const fs::path& p : {old_csv, old_png, young, foreign}) put(p, "x");
    const auto two_hours_ago = fs::file_time_type::clock::now() - std::chrono::hours(2);
    for (const fs::path& p : {old_csv, old_png, foreign}) fs::last_write_time(p, two_hours_ago);
    answer = dir.path() / "mon_spot.png";
    export_current_result(app);
    EXPECT_EQ(app.status_line.text, "📷 Exporté : mon_spot_oop.png / mon_spot_ip.png / mon_spot.csv");
    EXPECT_FALSE(fs::exists(old_csv));
    EXPECT_FALSE(fs::exists(old_png));
    EXPECT_TRUE(fs::exists(young));  // maybe an export under way in another window
    EXPECT_TRUE(fs::exists(foreign));
}

}  // namespace
}  // namespace kestavo::testing
