#include "ui/file_dialog.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "other_program.h"
#include "real_app.h"
#include "ui/window.h"

namespace kestavo {
namespace {

TEST(FileDialog, ExtensionsBecomeCaseInsensitivePatterns) {
    const struct {
        std::vector<std::string> extensions;
        std::vector<std::string> patterns;
    } cases[] = {
        {{"spot"}, {"*.[sS][pP][oO][tT]"}},
        {{".png", "csv"}, {"*.[pP][nN][gG]", "*.[cC][sS][vV]"}},
        {{"tar.gz", "7z"}, {"*.[tT][aA][rR].[gG][zZ]", "*.7[zZ]"}},
        {{"", ".", "a/b", "*", "x?", "[s]", "c\\d"}, {"*"}},  // nothing usable: every file
        {{}, {"*"}},
    };
    for (const auto& c : cases) EXPECT_EQ(extension_patterns(c.extensions), c.patterns);
}

TEST(FileDialog, ADefaultNameCannotChooseTheFolder) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"spot.spot", "spot.spot"}, {"", ""},     {"../../etc/passwd", "passwd"}, {"C:\\x\\y.png", "y.png"},
        {"dir/", ""},               {"..", ""},   {"é spot.spot", "é spot.spot"},
    };
    for (const auto& c : cases) EXPECT_EQ(default_file_name(c.in), c.out) << c.in;
}

TEST(FileDialog, PlansCarryTitleFilterAndDefaultName) {
    const DialogPlan save = plan_save_dialog({"Sauver le spot", {"Spot torvanel", {"spot"}}, "spot.spot"});
    EXPECT_EQ(save.title, "Sauver le spot");
    EXPECT_EQ(save.filter_name, "Spot torvanel");
    EXPECT_EQ(save.patterns, std::vector<std::string>{"*.[sS][pP][oO][tT]"});
    EXPECT_EQ(save.default_name, "spot.spot");
    EXPECT_TRUE(save.save);
    EXPECT_TRUE(save.confirm_overwrite);
    // A flow that never writes the chosen name asks about its own files instead.
    EXPECT_FALSE(plan_save_dialog({"Exporter", {"PNG/CSV", {"png"}}, "mon_spot.png", false}).confirm_overwrite);

    const DialogPlan open = plan_open_dialog({"Charger un spot", {"Spot torvanel", {"spot"}}});
    EXPECT_EQ(open.filter_name, "Spot torvanel");
    EXPECT_TRUE(open.default_name.empty());
    EXPECT_FALSE(open.save);
}

TEST(FileDialog, TheReplaceQuestionNamesEveryFile) {
    using Paths = std::vector<std::filesystem::path>;
    const struct {
        Paths paths;
        const char* question;
    } cases[] = {
        {{"/d/mon.spot"}, "Un fichier nommé « mon.spot » existe déjà. Le remplacer ?"},
        {{"/d/a_oop.png", "/d/a.csv"}, "Des fichiers nommés « a_oop.png » et « a.csv » existent déjà. Les remplacer ?"},
        {{"/d/a_oop.png", "/d/a_ip.png", "/d/a.csv"},
         "Des fichiers nommés « a_oop.png », « a_ip.png » et « a.csv » existent déjà. Les remplacer ?"},
    };
    for (const auto& c : cases) EXPECT_EQ(replace_question(c.paths), c.question);
}

TEST(RealWindowFileDialog, OpensOverTheWindowWhichKeepsRedrawingAndCancels) {
    auto window = testing::open_small_window(800, 500);
    if (!window) GTEST_SKIP() << debug_string(window.error());
    Window& w = **window;

    for (bool save : {true, false}) {
        const int redraws_before = w.modal_redraws();
        bool seen_open = false;
        set_modal_host(ModalHost{[&] {
                                     const bool alive = w.redraw_last_frame();
                                     seen_open = seen_open || file_dialog_open();
                                     if (w.modal_redraws() - redraws_before >= 8) cancel_file_dialog();
                                     return alive;
                                 },
                                 w.handle()});
        const auto chosen = save ? save_file_dialog({"Sauver le spot", {"Spot torvanel", {"spot"}}, "spot.spot"})
                                 : open_file_dialog({"Charger un spot", {"Spot torvanel", {"spot"}}});
        EXPECT_FALSE(chosen);
        EXPECT_TRUE(seen_open);
        EXPECT_GE(w.modal_redraws() - redraws_before, 8);
        EXPECT_FALSE(file_dialog_open());
    }
}

// Every kind of dialog the program opens, closed every way there is: each
// ends once, as cancelled unless a choice closed it, whatever closed it. A
// dialog that GTK has already destroyed is never destroyed again (GLib then
// complains, and with the memory reused the program crashes), and one
// destroyed from outside never leaves the program waiting.
TEST(RealWindowFileDialog, EveryDialogEndsOnceWhateverClosesIt) {
    using testing::DialogAct;
    enum class Kind { Open, Save, Replace };
    struct Case {
        Kind kind;
        DialogAct act;
        bool answered;  // a path chosen, or "Remplacer"
    };
    const Case cases[] = {
        {Kind::Open, DialogAct::Escape, false},         {Kind::Save, DialogAct::Escape, false},
        {Kind::Replace, DialogAct::Escape, false},      {Kind::Open, DialogAct::CloseBox, false},
        {Kind::Save, DialogAct::CloseBox, false},       {Kind::Replace, DialogAct::CloseBox, false},
        {Kind::Open, DialogAct::Annuler, false},        {Kind::Save, DialogAct::Annuler, false},
        {Kind::Replace, DialogAct::Annuler, false},     {Kind::Open, DialogAct::DestroyDialog, false},
        {Kind::Save, DialogAct::DestroyDialog, false},  {Kind::Replace, DialogAct::DestroyDialog, false},
        {Kind::Save, DialogAct::Return, true},          {Kind::Replace, DialogAct::AltR, true},
    };
    auto window = testing::open_small_window(800, 500);
    if (!window) GTEST_SKIP() << debug_string(window.error());
    Window& w = **window;

    // A name no file of the working folder has: the save dialog then asks
    // nothing more before giving it.
    const std::string fresh_name = "kestavo-essai-" + std::to_string(::getpid()) + ".spot";
    const std::filesystem::path existing[] = {"/tmp/dossier/mon spot.spot"};
    const char* const kinds[] = {"open", "save", "replace"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kinds[static_cast<int>(c.kind)]) + ", " + std::string(act_name(c.act)));
        const testing::GLibComplaints complaints(c.act == DialogAct::DestroyDialog
                                                     ? testing::gtk_words_on_a_window_destroyed_under_it()
                                                     : std::vector<std::string>{});
        testing::DialogDriver driver(c.act);
        bool answered = false;
        std::string title;
        try {
            switch (c.kind) {
                case Kind::Open:
                    title = "Charger un spot";
                    answered = open_file_dialog({title, {"Spot torvanel", {"spot"}}}).has_value();
                    break;
                case Kind::Save: {
                    title = "Sauver le spot";
                    const auto chosen = save_file_dialog({title, {"Spot torvanel", {"spot"}}, fresh_name});
                    answered = chosen.has_value();
                    if (chosen) {
                        EXPECT_EQ(chosen->filename(), fresh_name);
                    }
                    break;
                }
                case Kind::Replace:
                    title = "Remplacer le fichier ?";
                    answered = confirm_replace_dialog(existing);
                    break;
            }
        } catch (const testing::DialogHung& hung) {
            ADD_FAILURE() << hung.what();
            continue;
        }
        EXPECT_TRUE(driver.acted());
        EXPECT_EQ(driver.title(), title);
        EXPECT_EQ(answered, c.answered);
        EXPECT_TRUE(driver.dialog_gone());
        EXPECT_FALSE(file_dialog_open());
        EXPECT_EQ(complaints.seen(), std::vector<std::string>{});
    }
    // The window is still the program's, and draws.
    EXPECT_FALSE(w.gone());
    EXPECT_TRUE(w.draw_frame({}));
    w.present();
}

// GTK may ask the window system about a dialog's window that another
// program has just destroyed, before it hears of the destruction; the error
// that comes back is the news of it, not a fault, and GTK's answer to an
// unexpected X error (ending the program) must not be given.
TEST(RealWindowFileDialog, GtksLateRequestsAboutADialogDestroyedFromOutsideEndNothing) {
    using testing::DialogAct;
    auto window = testing::open_small_window(800, 500);
    if (!window) GTEST_SKIP() << debug_string(window.error());
    Window& w = **window;
    const std::filesystem::path existing[] = {"/tmp/dossier/mon spot.spot"};
    const std::function<bool()> kinds[] = {
        [] { return open_file_dialog({"Charger un spot", {"Spot torvanel", {"spot"}}}).has_value(); },
        [] { return save_file_dialog({"Sauver le spot", {"Spot torvanel", {"spot"}}, "spot.spot"}).has_value(); },
        [&] { return confirm_replace_dialog(existing); },
    };
    for (const auto& open_dialog : kinds) {
        unsigned long destroyed = 0;
        {
            testing::DialogDriver driver(DialogAct::DestroyDialog);
            EXPECT_FALSE(open_dialog());
            destroyed = driver.dialog();
        }
        ASSERT_NE(destroyed, 0u);
        testing::gtk_late_request_about(destroyed);
        // Still running, and still the user's: the next dialog opens and answers.
        testing::DialogDriver driver(DialogAct::Annuler);
        EXPECT_FALSE(open_dialog());
        EXPECT_TRUE(driver.acted());
    }
    EXPECT_FALSE(w.gone());
}

}  // namespace
}  // namespace kestavo
