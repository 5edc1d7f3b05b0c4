#include "ui/file_dialog.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/results_export.h"
#include "locale_environment.h"
#include "other_program.h"
#include "real_app.h"
#include "ui/screenshot.h"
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

struct DialogLanguageCase {
    testing::LocaleEnvironment environment;
    const char* screenshot;  // none: no screenshot
    std::vector<std::string> shown;   // GTK's labels the dialog shows
    std::vector<std::string> absent;  // the same in the other language
};

bool one_colour(const RgbImage& image) {
    for (std::size_t i = 3; i < image.rgb.size(); ++i)
        if (image.rgb[i] != image.rgb[i % 3]) return false;
    return true;
}

// Runs in a process of its own: opens the export's save dialog as the
// program does, looks at it once it stays drawn the same, then cancels it;
// says what is not as it should be.
std::string dialog_language_problems(const DialogLanguageCase& c) {
    testing::set_locale_environment(c.environment);
    auto window = testing::open_small_window(800, 500);
    if (!window) return "no window: " + debug_string(window.error()) + "\n";

    const testing::OtherProgram other;
    std::optional<RgbImage> previous, shot;
    std::vector<std::string> texts;
    std::optional<std::string> wm_name, net_wm_name;
    const auto look = [&](unsigned long dialog) {
        auto now = other.capture(dialog);
        if (!now || one_colour(*now)) return false;
        const bool settled = previous && previous->width == now->width && previous->height == now->height &&
                             previous->rgb == now->rgb;
        if (!settled) {
            previous = std::move(now);
            return false;
        }
        shot = std::move(now);
        texts = testing::gtk_texts_on_screen();
        wm_name = other.wm_name(dialog);
        net_wm_name = other.net_wm_name(dialog);
        return true;
    };
    const testing::GLibComplaints complaints;
    std::string problems;
    {
        testing::DialogDriver driver(testing::DialogAct::Annuler, look);
        const FileChoice choice = export_choice();
        try {
            if (save_file_dialog({choice.title, {choice.filter_name, choice.extensions}, choice.default_name,
                                  choice.dialog_confirms_replace})) {
                problems += "the cancelled dialog gave a path\n";
            }
        } catch (const testing::DialogHung& hung) {
            return hung.what() + std::string("\n");
        }
        if (!driver.acted()) problems += "no dialog came on screen\n";
        if (driver.title() != kExportDialogTitle) problems += "a dialog titled \"" + driver.title() + "\" came\n";
    }

    const std::string title(kExportDialogTitle);
    if (wm_name != title) problems += "WM_NAME is \"" + wm_name.value_or("(none)") + "\"\n";
    if (net_wm_name != title) problems += "_NET_WM_NAME is \"" + net_wm_name.value_or("(none)") + "\"\n";
    const auto has = [&texts](const std::string& t) { return std::ranges::find(texts, t) != texts.end(); };
    for (const std::string& t : c.shown)
        if (!has(t)) problems += "\"" + t + "\" is not shown\n";
    for (const std::string& t : c.absent)
        if (has(t)) problems += "\"" + t + "\" is shown\n";
    if (!problems.empty()) {
        problems += "GTK's texts:";
        for (const std::string& t : texts) problems += " \"" + t + "\"";
        problems += "\n";
    }
    for (const std::string& complaint : complaints.seen()) problems += "GLib said " + complaint + "\n";
    if (shot && c.screenshot) {
        if (auto saved = save_screenshot(*shot, testing::screenshot_file(c.screenshot)); !saved) {
            problems += "the screenshot was not saved\n";
        }
    }
    return problems;
}

// The native dialogs speak the desktop's language, beside the program's
// own French buttons, and their titles (an em dash in the export's) reach
// every window manager: the newer ones read _NET_WM_NAME, the older ones
// WM_NAME alone. The locale is taken once per process: each desktop runs in
// a fresh one.
TEST(RealWindowFileDialog, SpeaksTheDesktopsLanguageAndItsTitleReachesEveryWindowManager) {
    ASSERT_TRUE(testing::french_locale_installed()) << testing::kNoFrenchLocale;
    const std::vector<std::string> french = {"Dossier personnel", "Autres emplacements", "Nom", "Taille", "Modifié"};
    const std::vector<std::string> english = {"Home", "Other Locations", "Name", "Size", "Modified"};
    const DialogLanguageCase cases[] = {
        {{.lang = "fr_FR.UTF-8"}, "file_dialog_fr", french, english},
        {{.lang = "C.UTF-8"}, "file_dialog_c_utf8", english, french},
        // Character types that cannot hold the title: the program's own
        // UTF-8 one is used instead.
        {{}, nullptr, english, french},
        {{.lc_messages = "fr_FR.UTF-8"}, nullptr, french, english},
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const DialogLanguageCase& c : cases) {
        SCOPED_TRACE(describe(c.environment));
        EXPECT_EXIT(
            {
                const std::string problems = dialog_language_problems(c);
                std::fputs(problems.empty() ? "the dialog was as it should be\n" : problems.c_str(), stderr);
                std::exit(problems.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "the dialog was as it should be");
    }
}

}  // namespace
}  // namespace kestavo
