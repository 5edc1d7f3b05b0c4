#include "ui/file_dialog.h"

#include <gtest/gtest.h>

#include <GLFW/glfw3.h>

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
    WindowOptions options = kestavo_window_options();
    options.maximized = false;
    options.width = 800;
    options.height = 500;
    auto window = Window::open(options);
    if (!window) GTEST_SKIP() << debug_string(window.error());
    Window& w = **window;
    w.draw_frame({});
    w.present();

    for (bool save : {true, false}) {
        const int redraws_before = w.modal_redraws();
        bool seen_open = false;
        set_modal_host(ModalHost{[&] {
                                     w.redraw_last_frame();
                                     seen_open = seen_open || file_dialog_open();
                                     if (w.modal_redraws() - redraws_before >= 8) cancel_file_dialog();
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

}  // namespace
}  // namespace kestavo
