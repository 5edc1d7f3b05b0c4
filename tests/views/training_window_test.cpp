/*
 * Tests of the training window. The first part runs headless through TrainingUi: the whole
 * run_frame with a FrameHost whose panels draw nothing and whose training window draws only
 * show_training_window, in a window pinned at the origin and at least 1500 points wide. Colours
 * are checked with text_colour, which counts the vertex colours of the glyphs inside a found
 * text's rectangle. The second part drives the program's real window. There, find_in_window
 * rebuilds runs of glyphs from one window's draw list, so that a label is matched only inside the
 * training window. Those tests answer a postflop question and check that closing the program stops
 * a running flop solve.
 */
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
    // Solid shapes are drawn with the font atlas's white pixel. Skipping vertices with that UV
    // leaves only glyph vertices, so a button's background does not outvote its label.
    const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    std::map<ImU32, int> counts;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; data && l < data->CmdListsCount; ++l) {
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
            if (v.uv.x == white.x && v.uv.y == white.y) continue;
            // Half a point of slack keeps a glyph's edge vertices that land exactly on the
            // rectangle's border.
            if (v.pos.x < r.min.x - 0.5f || v.pos.x > r.max.x + 0.5f || v.pos.y < r.min.y - 0.5f ||
                v.pos.y > r.max.y + 0.5f) {
                continue;
            }
            // Each glyph adds its four vertices. Only the proportions between colours matter for
            // the vote.
            ++counts[v.col];
        }
    }
    if (counts.empty()) return std::nullopt;
    // On a tie, max_element keeps the first maximum, which is the lowest packed colour in the
    // map's order.
    const auto best = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    const ImU32 c = best->first;
    // Each shift brings one channel into the low byte, and the cast to uint8_t drops the rest;
    // IM_COL32_*_SHIFT keeps this correct whatever channel order ImGui was built with.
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

    // The seed makes the drawn questions the same on every run, so the labels tests look for are
    // stable.
    explicit TrainingUi(std::uint64_t seed = 1, TableFormat format = TableFormat::SixMax) {
        app.auto_solve = false;
        app.spot.table_format = format;
        start_training(app, Rng::from_seed(seed));
        host.now = [] { return FrameClock::now(); };
        // With repaint requests ignored and no key ever focused or consumed, only the tests'
        // clicks and state changes drive the window.
        host.request_repaint_after = [](std::chrono::milliseconds) {};
        host.keyboard_focused = [] { return false; };
        host.consume_key = [](ShortcutKey) { return false; };
        // Empty panels keep the header's and bar's texts out of the frame, where they would match
        // drill labels.
        host.header_panel = host.spot_bar_panel = host.central_panel = [](AppState&) {};
        host.training_window = [](AppState& a, TrainingReport& report) {
            bool open = true;
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            // Wide enough that no text wraps: a wrapped text is found line by line.
            ImGui::SetNextWindowSizeConstraints(ImVec2(1500, 0), ImVec2(FLT_MAX, FLT_MAX));
            // AlwaysAutoResize grows the window to its content, and the minimum width above stops
            // lines from wrapping.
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
    // The trainer's receiver is dropped first, then the destructor waits up to 120 seconds for the
    // job threads to end, so no solve runs on after the test's state is gone.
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

// A new run uses random spots, which draws no filter rows; the first click turns random spots off.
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
    // Choosing Turn forces the street and draws a new question at once: four board cards.
    EXPECT_EQ(t.question().forced_street, kStreetTurn);
    EXPECT_EQ(t.question().board.count, 4u) << "a new question under the new filter";
}

// Drawn without TrainingUi: only the seat choices, for a question set by hand.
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
    // If an eleventh entry followed BB, the auto-sized window would reach past one more row; its
    // bottom must end before rows.back() + 2 × step.
    EXPECT_LT(window->Pos.y + window->Size.y, rows.back() + 2.0f * step) << "no eleventh entry";

    ASSERT_TRUE(ui.click("UTG+2"));
    EXPECT_EQ(q.forced_position, Position::Utg2);
}

// The rates are 50%, 80%, 0% and 79%. 79/100 stays amber while 4/5 at 80% is green, so the green
// colour starts above 79% and at or below 80%.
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
    // Each row must sit higher than the next: ordered from the lowest rate to the highest.
    for (int i = 1; i < 4; ++i) EXPECT_LT(t.ui.find_text(by_rate[i - 1])->min.y, t.ui.find_text(by_rate[i])->min.y);

    ASSERT_TRUE(t.ui.click("↺ Réinitialiser"));
    t.settle();
    EXPECT_TRUE(t.shows("Score : 0/0 (0%)   ·   Série : 0"));
    EXPECT_FALSE(t.shows("📈 Progression par catégorie"));
}

// A hand the chart plays half the time with expected_answer true: JOUER is the right answer, and
// the reason shows the 50%.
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
    // The next question resets last_result, so the verdict line goes.
    EXPECT_EQ(q.last_result, kNotAnswered);
    EXPECT_FALSE(t.shows("✅ Correct !"));
}

// Push/Fold at HJ with random spots off draws no question, so the window shows a notice instead of
// the hand and the JAM button.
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

// The first click turns random spots off, so the Turn click forces the street and starts a solve.
TEST(TrainingWindow, SwitchingFromPostflopToPushFoldMidSolve) {
    TrainingUi t;
    ASSERT_TRUE(t.ui.click("Spots aléatoires"));
    ASSERT_TRUE(t.ui.click("Postflop"));
    t.settle();
    ASSERT_TRUE(t.ui.click("Turn"));
    t.settle();
    EXPECT_TRUE(t.shows("Calcul de la stratégie du solveur…"));
    EXPECT_TRUE(t.shows("Tu es OOP au Turn."));
    ASSERT_TRUE(t.app.trainer_receiver) << "the turn solve runs";

    ASSERT_TRUE(t.ui.click("Push/Fold"));
    // The switch drops the receiver, which drops the running turn solve.
    EXPECT_FALSE(t.app.trainer_receiver) << "its solve is dropped";
    EXPECT_TRUE(t.shows("BB effectifs. Tout le monde fold jusqu'à toi."));
    EXPECT_TRUE(t.shows("JAM"));
    EXPECT_FALSE(t.shows("Calcul de la stratégie du solveur…"));
}

// A NaN computed answer is how this test marks a failed solve; solve_failed(q) then holds.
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
    // Skipping a failed question does not count it as answered.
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

// ---- In the real window ----------------------------------------------------------

#include <X11/keysym.h>

#include "core/text.h"
#include "real_app.h"
#include "ui/emoji.h"
#include "views/main_window.h"

namespace kestavo::testing {
namespace {

// Where `label` was drawn in the last frame inside one window only (the
// header's "River" tab and the question's "BET (3/4 pot)" would be found
// first otherwise). With `whole`, the label must be a whole run of text: a
// button's label, not part of a sentence.
std::optional<Rect> find_in_window(std::string_view title, std::string_view label, bool whole = false) {
    // Only a window drawn in the last frame (WasActive) has vertices of that frame.
    ImGuiWindow* window = ImGui::FindWindowByName(ui_text(title));
    if (!window || !window->WasActive) return std::nullopt;
    struct Key {
        float u, v;
        bool operator<(const Key& o) const { return u < o.u || (u == o.u && v < o.v); }
    };
    // Each visible glyph of every loaded font, keyed by the UV of its top-left corner, with that
    // font's size. emplace keeps the first glyph met for a UV.
    std::map<Key, std::pair<const ImFontGlyph*, float>> by_uv;
    for (const ImFont* f : ImGui::GetIO().Fonts->Fonts) {
        for (const ImFontGlyph& g : f->Glyphs) {
            if (g.Visible) by_uv.emplace(Key{g.U0, g.V0}, std::make_pair(&g, f->FontSize));
        }
    }
    struct Drawn {
        char32_t ch;
        Rect quad;
        float pen_x, line_y, advance, size;
    };
    std::vector<std::vector<Drawn>> runs(1);
    const auto& vtx = window->DrawList->VtxBuffer;
    // A glyph is a quad of four vertices: the first carries the glyph's U0/V0 and the third its
    // U1/V1. Any other vertex moves the scan on by one.
    for (int i = 0; i + 3 < vtx.Size;) {
        const auto it = by_uv.find(Key{vtx[i].uv.x, vtx[i].uv.y});
        if (it == by_uv.end() || vtx[i + 2].uv.x != it->second.first->U1 || vtx[i + 2].uv.y != it->second.first->V1) {
            ++i;
            continue;
        }
        const ImFontGlyph& g = *it->second.first;
        // Subtracting the glyph's X0 and Y0 offsets from the quad's corner gives back the pen
        // position and the line it was drawn on.
        const Drawn d{static_cast<char32_t>(g.Codepoint), Rect{vtx[i].pos, vtx[i + 2].pos}, vtx[i].pos.x - g.X0,
                      vtx[i].pos.y - g.Y0, g.AdvanceX, it->second.second};
        if (!runs.back().empty()) {
            const Drawn& p = runs.back().back();
            const float gap = d.pen_x - (p.pen_x + p.advance);
            // A new run starts when the line changes by more than half a point, when the pen moves
            // back, or when the gap is over two font sizes. For example, at size 13 a 30-point gap
            // starts a new run (30 > 26).
            if (std::fabs(d.line_y - p.line_y) > 0.5f || gap < -0.5f || gap > 2.0f * d.size) runs.emplace_back();
        }
        runs.back().push_back(d);
        i += 4;
    }
    // Spaces draw no visible glyph, so they never appear in the runs and are left out of the label
    // as well.
    std::u32string wanted;
    for (const char32_t c : utf8_decode(for_drawing(label))) {
        if (!is_white_space(c)) wanted.push_back(c);
    }
    for (const auto& run : runs) {
        // With `whole`, only a run exactly as long as the label can match, so "BET" does not match
        // inside "BET (3/4 pot)".
        if (wanted.empty() || run.size() < wanted.size() || (whole && run.size() != wanted.size())) continue;
        for (std::size_t start = 0; start + wanted.size() <= run.size(); ++start) {
            bool match = true;
            for (std::size_t k = 0; k < wanted.size() && match; ++k) match = run[start + k].ch == wanted[k];
            if (!match) continue;
            // The match's rectangle is the union of its glyph quads.
            Rect r = run[start].quad;
            for (std::size_t k = 1; k < wanted.size(); ++k) {
                const Rect& q = run[start + k].quad;
                r.min = ImVec2(std::fmin(r.min.x, q.min.x), std::fmin(r.min.y, q.min.y));
                r.max = ImVec2(std::fmax(r.max.x, q.max.x), std::fmax(r.max.y, q.max.y));
            }
            return r;
        }
    }
    return std::nullopt;
}

bool training_shows(RealApp& app, std::string_view label, bool whole = false,
                    std::chrono::milliseconds timeout = 10s) {
    // The search is polled frame by frame until the label appears or the timeout passes, 10 s by
    // default.
    return app.run_until([&] { return find_in_window(kTrainingTitle, label, whole).has_value(); }, timeout);
}

bool click_in_training(RealApp& app, std::string_view label, bool whole = false) {
    return app.click([&] { return find_in_window(kTrainingTitle, label, whole); }, label);
}

TEST(RealWindowTraining, APostflopQuestionSolvedAnsweredAndScored) {
    RealApp app;
    app.state().auto_solve = false;
    ASSERT_TRUE(app.click("🎓"));
    ASSERT_TRUE(app.wait_for_text(kTrainingTitle));
    ASSERT_TRUE(app.state().training);
    EXPECT_TRUE(training_shows(app, "Score : 0/0 (0%)   ·   Série : 0"));

    ASSERT_TRUE(click_in_training(app, "Postflop"));
    ASSERT_TRUE(click_in_training(app, "Spots aléatoires"));
    // The click turned random spots off, so the street buttons now force a street.
    ASSERT_FALSE(app.state().training->question.random_spots);
    // A flop solve takes a while: the spinner shows meanwhile.
    ASSERT_TRUE(click_in_training(app, "Flop"));
    EXPECT_TRUE(training_shows(app, "Calcul de la stratégie du solveur…"));
    EXPECT_TRUE(training_shows(app, "Tu es OOP au Flop."));
    EXPECT_FALSE(find_in_window(kTrainingTitle, "BET", true));
    app.screenshot("training_window_solving");

    // The river question replaces it (its solve dropped), then BET and CHECK.
    ASSERT_TRUE(click_in_training(app, "River"));
    // The river question is drawn at once on the click; its own solve fills the answer later.
    EXPECT_EQ(app.state().training->question.board.count, 5u);
    ASSERT_TRUE(training_shows(app, "BET", true, 60s));
    EXPECT_TRUE(training_shows(app, "CHECK", true));
    EXPECT_FALSE(find_in_window(kTrainingTitle, "Calcul de la stratégie du solveur…"));
    EXPECT_TRUE(find_in_window(kTrainingTitle, "Board"));

    ASSERT_TRUE(click_in_training(app, "BET", true));
    const TrainerQuestion& q = app.state().training->question;
    // BET is right when the expected answer is true, so the test reads the verdict it must see
    // from the question.
    const bool right = q.expected_answer;
    EXPECT_TRUE(training_shows(app, right ? "✅ Correct !" : "❌ Faux"));
    EXPECT_TRUE(training_shows(app, "River : bonne réponse ="));
    EXPECT_TRUE(training_shows(app, right ? "Score : 1/1" : "Score : 0/1"));
    EXPECT_TRUE(training_shows(app, "📈 Progression par catégorie"));
    EXPECT_TRUE(training_shows(app, "Postflop River"));
    EXPECT_TRUE(training_shows(app, "Question suivante ➜"));
    EXPECT_FALSE(find_in_window(kTrainingTitle, "CHECK", true)) << "answered once";
    app.screenshot("training_window");

    // Escape ends the run: the training state and its receiver are gone in the same frame.
    app.press_key(XK_Escape);
    EXPECT_FALSE(app.state().training);
    EXPECT_FALSE(app.state().trainer_receiver);
    EXPECT_TRUE(app.wait_until_gone(kTrainingTitle));
}

TEST(RealWindowTraining, ClosingTheProgramDuringAFlopSolveStopsIt) {
    // A flop question's solve runs 80 iterations, seconds of work; closing
    // the program under way leaves at most the iteration it was in.
    std::uint64_t at_close = 0;
    {
        RealApp app;
        app.state().auto_solve = false;
        ASSERT_TRUE(app.click("🎓"));
        ASSERT_TRUE(click_in_training(app, "Postflop"));
        ASSERT_TRUE(click_in_training(app, "Spots aléatoires"));
        ASSERT_TRUE(click_in_training(app, "Flop"));
        // The flop question's job alone: the jobs of the questions drawn on
        // the way there have seen that they were dropped.
        ASSERT_TRUE(app.run_until(
            [&] { return app.state().trainer_receiver.has_value() && running_job_threads() == 1; }, 60s));
        const std::uint64_t before = trainer_iterations_run();
        // The solve is iterating (the bound only turns a hang into a failure).
        ASSERT_TRUE(app.run_until([&] { return trainer_iterations_run() > before; }, 120s));
        app.close();
        // Read while the app still exists, just after close; the checks below run after the app is
        // destroyed at the end of the scope.
        at_close = trainer_iterations_run();
    }
    EXPECT_EQ(running_job_threads(), 0u);
    // At most one iteration may finish after closing: the one in progress when the program closed.
    EXPECT_LE(trainer_iterations_run() - at_close, 1u) << "iterations solved after the program closed";
}

}  // namespace
}  // namespace kestavo::testing
