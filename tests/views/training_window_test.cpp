#include "views/training_window.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <chrono>
#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <thread>

#include "app/app_state.h"
#include "core/channel.h"
#include "harness.h"
#include "ui/palette.h"
#include "app/frame.h"

namespace kestavo {
namespace {

using testing::HeadlessUi;
using testing::Rect;

// The colour most of the glyphs inside `r` were drawn in, from the last
// frame's vertices.
std::optional<Rgba> text_colour(const Rect& r) {
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    std::map<ImU32, int> counts;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; data && l < data->CmdListsCount; ++l) {
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
            if (v.uv.x == white.x && v.uv.y == white.y) continue;
            if (v.pos.x < r.min.x - 0.5f || v.pos.x > r.max.x + 0.5f || v.pos.y < r.min.y - 0.5f ||
                v.pos.y > r.max.y + 0.5f) {
                continue;
            }
            ++counts[v.col];
        }
    }
    if (counts.empty()) return std::nullopt;
    const auto best = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    const ImU32 c = best->first;
    return rgb(static_cast<std::uint8_t>(c >> IM_COL32_R_SHIFT), static_cast<std::uint8_t>(c >> IM_COL32_G_SHIFT),
               static_cast<std::uint8_t>(c >> IM_COL32_B_SHIFT), static_cast<std::uint8_t>(c >> IM_COL32_A_SHIFT));
}

std::optional<Rgba> colour_of(const HeadlessUi& ui, std::string_view label) {
    const auto r = ui.find_text(label);
    if (!r) return std::nullopt;
    return text_colour(*r);
}

// The frame with only the training window drawn (the panels' texts would
// match the drills' labels), headless, with a run open.
struct TrainingUi {
    HeadlessUi ui;
    AppState app;
    FrameHost host;

    explicit TrainingUi(std::uint64_t seed = 1, TableFormat format = TableFormat::SixMax) {
        app.auto_solve = false;
        app.spot.table_format = format;
        start_training(app, Rng::from_seed(seed));
        host.now = [] { return FrameClock::now(); };
        host.request_repaint_after = [](std::chrono::milliseconds) {};
        host.keyboard_focused = [] { return false; };
        host.consume_key = [](ShortcutKey) { return false; };
        host.header_panel = host.spot_bar_panel = host.central_panel = [](AppState&) {};
        host.training_window = [](AppState& a, TrainingReport& report) {
            bool open = true;
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            // Wide enough that no text wraps: a wrapped text is found line by line.
            ImGui::SetNextWindowSizeConstraints(ImVec2(1500, 0), ImVec2(FLT_MAX, FLT_MAX));
            ImGui::Begin("training", &open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoCollapse);
            show_training_window(*a.training, report);
            ImGui::End();
            return open;
        };
        ui.set_body([this](FrameContext&) { run_frame(app, host); });
        // A window that sizes itself shows from its second frame on.
        ui.frame();
        ui.frame();
    }
    ~TrainingUi() {
        app.trainer_receiver.reset();
        wait_for_job_threads(std::chrono::seconds(120));
    }
    TrainerQuestion& question() { return app.training->question; }
    // After a change of the state: the window takes its new size, then shows
    // all of it.
    void settle() {
        ui.frame();
        ui.frame();
    }
    bool shows(std::string_view label) const { return ui.find_text(label).has_value(); }
};

TEST(TrainingWindow, FilterRowsFollowTheDrill) {
    TrainingUi t;
    EXPECT_TRUE(t.shows("Ranges préflop"));
    EXPECT_FALSE(t.shows("Position")) << "random spots: no filter row";
    ASSERT_TRUE(t.ui.click("Spots aléatoires"));
    t.settle();
    EXPECT_FALSE(t.question().random_spots);
    EXPECT_TRUE(t.shows("Position"));
    EXPECT_TRUE(t.shows("Action"));
    EXPECT_FALSE(t.shows("Rue"));

    ASSERT_TRUE(t.ui.click("Push/Fold"));
    t.settle();
    EXPECT_EQ(t.question().drill_kind, DrillKind::PushFold);
    EXPECT_TRUE(t.shows("Position"));
    EXPECT_FALSE(t.shows("Action"));

    ASSERT_TRUE(t.ui.click("Postflop"));
    t.settle();
    EXPECT_TRUE(t.shows("Rue"));
    EXPECT_TRUE(t.shows("Flop"));
    EXPECT_TRUE(t.shows("Turn"));
    EXPECT_FALSE(t.shows("Position"));
    ASSERT_TRUE(t.ui.click("Turn"));
    t.settle();
    EXPECT_EQ(t.question().forced_street, kStreetTurn);
    EXPECT_EQ(t.question().board.count, 4u) << "a new question under the new filter";
}

TEST(TrainingWindow, TheSeatsOfANineMaxTable) {
    HeadlessUi ui;
    TrainerQuestion q;
    q.table_format = TableFormat::NineMax;
    q.forced_position = Position::Btn;
    ui.set_body([&](FrameContext&) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::Begin("seats", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
        show_drill_position_choices(q);
        ImGui::End();
    });
    ui.frame();
    ui.frame();
    const char* seats[] = {"UTG", "UTG+1", "UTG+2", "MP1", "MP2", "HJ", "CO", "BTN", "SB", "BB"};
    std::vector<float> rows;
    for (const char* s : seats) {
        const auto r = ui.find_text(s);
        ASSERT_TRUE(r) << s;
        rows.push_back(r->min.y);
    }
    // One row each, in seat order, evenly spaced: ten entries and no other.
    const float step = rows[1] - rows[0];
    ASSERT_GT(step, 0.0f);
    for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_NEAR(rows[i] - rows[i - 1], step, 2.0f) << seats[i];
    const auto window = ImGui::FindWindowByName("seats");
    ASSERT_NE(window, nullptr);
    EXPECT_LT(window->Pos.y + window->Size.y, rows.back() + 2.0f * step) << "no eleventh entry";

    ASSERT_TRUE(ui.click("UTG+2"));
    EXPECT_EQ(q.forced_position, Position::Utg2);
}

TEST(TrainingWindow, ScoreAndCategories) {
    TrainingUi t;
    EXPECT_TRUE(t.shows("Score : 0/0 (0%)   ·   Série : 0"));
    EXPECT_TRUE(t.shows("↺ Réinitialiser"));
    EXPECT_FALSE(t.shows("📈 Progression par catégorie"));

    TrainingStats& stats = t.app.training->stats;
    stats.correct = 3;
    stats.answered = 4;
    stats.categories = {{"Open-raise", {1, 2}}, {"Cold-call", {4, 5}}, {"Push/Fold 8-11 BB", {0, 3}},
                        {"Postflop River", {79, 100}}};
    t.settle();
    EXPECT_TRUE(t.shows("Score : 3/4 (75%)"));
    EXPECT_TRUE(t.shows("📈 Progression par catégorie"));
    EXPECT_EQ(colour_of(t.ui, "1/2 (50%)"), UiPalette::amber);
    EXPECT_EQ(colour_of(t.ui, "4/5 (80%)"), UiPalette::good_green);
    EXPECT_EQ(colour_of(t.ui, "0/3 (0%)"), UiPalette::bad_red);
    EXPECT_EQ(colour_of(t.ui, "79/100 (79%)"), UiPalette::amber);
    // Weakest first.
    const char* by_rate[] = {"0/3 (0%)", "1/2 (50%)", "79/100 (79%)", "4/5 (80%)"};
    for (int i = 1; i < 4; ++i) EXPECT_LT(t.ui.find_text(by_rate[i - 1])->min.y, t.ui.find_text(by_rate[i])->min.y);

    ASSERT_TRUE(t.ui.click("↺ Réinitialiser"));
    t.settle();
    EXPECT_TRUE(t.shows("Score : 0/0 (0%)   ·   Série : 0"));
    EXPECT_FALSE(t.shows("📈 Progression par catégorie"));
}

TEST(TrainingWindow, AnsweringAHalfChartQuestion) {
    TrainingUi t;
    TrainerQuestion& q = t.question();
    q.drill_kind = DrillKind::PreflopRanges;
    q.drawn_position = Position::Btn;
    q.drawn_chart = PresetChartKind::OpenRaiseChart;
    q.hand_class = *parse_hand_class("AKs");
    q.class_frequency = 0.5f;
    q.expected_answer = true;
    t.settle();
    EXPECT_TRUE(t.shows("Tu es BTN (6-max). Action étudiée : Open-raise."));
    EXPECT_TRUE(t.shows("FOLD"));
    ASSERT_TRUE(t.ui.click("JOUER"));
    t.settle();
    EXPECT_TRUE(t.shows("✅ Correct !"));
    EXPECT_TRUE(t.shows("BTN Open-raise : bonne réponse = JOUER (cette main est jouée 50% du temps)."));
    EXPECT_FALSE(t.shows("FOLD")) << "no answer buttons once answered";
    EXPECT_TRUE(t.shows("Score : 1/1 (100%)   ·   Série : 1"));
    EXPECT_TRUE(t.shows("Open-raise"));

    ASSERT_TRUE(t.ui.click("Question suivante ➜"));
    t.settle();
    EXPECT_EQ(q.last_result, kNotAnswered);
    EXPECT_FALSE(t.shows("✅ Correct !"));
}

TEST(TrainingWindow, AForcedSeatWithoutAChartShowsANotice) {
    TrainingUi t;
    TrainerQuestion& q = t.question();
    q.drill_kind = DrillKind::PushFold;
    q.random_spots = false;
    q.forced_position = Position::Hj;
    draw_training_question(q, t.app.training->rng);
    t.settle();
    const char* notice =
        "⚠ Aucune question possible avec ces réglages : change la position ou coche « Spots aléatoires ».";
    EXPECT_TRUE(t.shows(notice));
    EXPECT_EQ(colour_of(t.ui, "Aucune question possible"), UiPalette::warn_orange);
    EXPECT_FALSE(t.shows("JAM"));
    EXPECT_FALSE(t.shows("Ta main"));
}

TEST(TrainingWindow, SwitchingFromPostflopToPushFoldMidSolve) {
    TrainingUi t;
    ASSERT_TRUE(t.ui.click("Spots aléatoires"));
    ASSERT_TRUE(t.ui.click("Postflop"));
    t.settle();
    ASSERT_TRUE(t.ui.click("Flop"));
    t.settle();
    EXPECT_TRUE(t.shows("Calcul de la stratégie du solveur…"));
    EXPECT_TRUE(t.shows("Tu es OOP au Flop."));
    ASSERT_TRUE(t.app.trainer_receiver) << "the flop solve runs";

    ASSERT_TRUE(t.ui.click("Push/Fold"));
    EXPECT_FALSE(t.app.trainer_receiver) << "its solve is dropped";
    EXPECT_TRUE(t.shows("BB effectifs. Tout le monde fold jusqu'à toi."));
    EXPECT_TRUE(t.shows("JAM"));
    EXPECT_FALSE(t.shows("Calcul de la stratégie du solveur…"));
}

TEST(TrainingWindow, AFailedSolveOffersTheNextQuestion) {
    TrainingUi t;
    TrainerQuestion& q = t.question();
    q.drill_kind = DrillKind::Postflop;
    q.random_spots = false;
    q.forced_street = kStreetRiver;
    draw_training_question(q, t.app.training->rng);
    q.computed_answer = std::numeric_limits<double>::quiet_NaN();
    t.settle();
    EXPECT_TRUE(t.shows("⚠ La résolution de cette question a échoué (le détail est dans le journal de crash)."));
    EXPECT_EQ(colour_of(t.ui, "La résolution"), UiPalette::warn_orange);
    ASSERT_TRUE(t.ui.click("Question suivante ➜"));
    EXPECT_EQ(t.app.training->stats.answered, 0u);
    EXPECT_FALSE(solve_failed(q));
    EXPECT_EQ(q.board.count, 5u);

    // The new question's solve answers: the spinner gives way to the
    // answer buttons.
    for (int i = 0; i < 60'000 && !q.computed_answer; ++i) {
        t.ui.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    t.settle();
    EXPECT_FALSE(t.shows("Calcul de la stratégie du solveur…"));
    EXPECT_TRUE(answerable(q));
    EXPECT_TRUE(t.shows("Board"));
}

}  // namespace
}  // namespace kestavo
