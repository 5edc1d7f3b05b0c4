/*
 * Tests the test harness itself. HeadlessUi runs a body each frame and lets a test find drawn
 * text, click it, type and press keys. RealApp drives the program's real window and reports a
 * window that fails to open as one test failure.
 */
#include "harness.h"
#include "real_app.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest-spi.h>
#include <X11/keysym.h>

#include "ui/emoji.h"
#include "ui/fonts.h"

namespace kestavo::testing {
namespace {

TEST(HeadlessUi, ClicksAButtonFoundByItsTextAndTypesIntoAField) {
    HeadlessUi ui;
    int clicks = 0;
    char field[64] = "";
    ui.set_body([&](FrameContext&) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(600, 400));
        ImGui::Begin("Essai");
        if (ImGui::Button(ui_text("💾  Sauver"))) ++clicks;
        ImGui::InputText("##equite", field, sizeof field);
        // Records the last item under a name, so click_remembered can reach the field, whose label
        // is hidden.
        HeadlessUi::remember("champ");
        ImGui::End();
    });
    ui.frame();

    ASSERT_TRUE(ui.find_text("💾  Sauver"));
    EXPECT_FALSE(ui.find_text("Charger"));
    ASSERT_TRUE(ui.click("💾  Sauver"));
    EXPECT_EQ(clicks, 1);

    ASSERT_TRUE(ui.click_remembered("champ"));
    // Text goes in as UTF-8, and a backspace then removes the whole last character, the two-byte
    // é.
    ui.type_text("Équité");
    EXPECT_STREQ(field, "Équité");
    ui.press_key(GLFW_KEY_BACKSPACE);
    EXPECT_STREQ(field, "Équit");
    // Typing into the field did not press the button.
    EXPECT_EQ(clicks, 1);
}

TEST(HeadlessUi, KeyPressesReachTheFrameOnceAndOnlyWithoutModifiers) {
    HeadlessUi ui;
    int enters = 0;
    ui.set_body([&](FrameContext& ctx) {
        if (ctx.consume_key(Key::Enter)) ++enters;
    });
    ui.frame();
    ui.press_key(GLFW_KEY_ENTER);
    EXPECT_EQ(enters, 1);
    // A press with modifiers is not given to the frame, while keypad Enter maps to the same Key as
    // Enter.
    ui.press_key(GLFW_KEY_ENTER, /*with_modifiers=*/true);
    EXPECT_EQ(enters, 1);
    ui.press_key(GLFW_KEY_KP_ENTER);
    EXPECT_EQ(enters, 2);
}

TEST(HeadlessUi, FindsTextDrawnAtAnotherSize) {
    HeadlessUi ui;
    ui.set_body([&](FrameContext&) {
        ImGui::Begin("Tailles");
        ImGui::PushFont(font(21.0f, true));
        ImGui::TextUnformatted(ui_text("🎯 Équité 57.3%"));
        ImGui::PopFont();
        ImGui::End();
    });
    ui.frame();  // an auto-sized window shows from its second frame on
    EXPECT_FALSE(ui.find_text("Équité"));
    ui.frame();
    const auto r = ui.find_text("Équité 57.3%");
    ASSERT_TRUE(r);
    EXPECT_GT(r->max.x - r->min.x, 60.0f);
    EXPECT_TRUE(ui.find_text("🎯"));
}

}  // namespace
}  // namespace kestavo::testing

namespace kestavo::testing {
namespace {

// The program's window cannot open (no display here): the test that wanted
// it fails with the reason, and whatever it asks of the program afterwards
// is refused by an exception the test framework reports, never a crash.
TEST(RealWindowHarness, AProgramWhoseWindowCannotOpenFailsTheTestWithItsReason) {
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    ::unsetenv("DISPLAY");
    // The check passes only if the block adds exactly one non-fatal failure containing this text.
    // Every call after the failed open must therefore throw NotOpened or return quietly instead of
    // failing again.
    EXPECT_NONFATAL_FAILURE(
        {
            RealApp app;
            EXPECT_FALSE(app.opened());
            EXPECT_THROW(app.state(), NotOpened);
            EXPECT_FALSE(app.click("RÉSOUDRE", std::chrono::milliseconds(0)));
            app.press_key(XK_Return);
            app.scroll_at(ImVec2(10, 10), 3);
        },
        "the program's window did not open: NoDisplay");
    // Restored only if it was set before; otherwise it stays unset.
    if (display) ::setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
}  // namespace kestavo::testing
