// The program's native file dialogs as a user and other programs close
// them: Escape, the dialog's window destroyed from outside, or the main
// window destroyed while a dialog is up. Each dialog ends once, as
// cancelled, nothing is written, and the program goes on (or, without its
// window, ends).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/results_export.h"
#include "app/text_file.h"
#include "other_program.h"
#include "real_app.h"
#include "scratch.h"
#include "ui/file_dialog.h"
#include "views/file_buttons.h"
#include "views/main_window.h"
#include "views/matrices_block.h"
#include "views/results_panel.h"

namespace kestavo::testing {
namespace {

// Every dialog the program opens from its window.
enum class Kind { Open, Save, Export, Replace };

struct DialogOfTheProgram {
    Kind kind;
    const char* name;
    std::string_view button;  // what the user clicks
    std::string title;        // the dialog's
};

const std::vector<DialogOfTheProgram>& dialogs_of_the_program() {
    static const std::vector<DialogOfTheProgram> all = {
        {Kind::Open, "open", "📂  Charger", "Charger un spot"},
        {Kind::Save, "save", "💾  Sauver", "Sauvegarder le spot"},
        {Kind::Export, "export", kExportButtonLabel, std::string(kExportDialogTitle)},
        // The export's own question, its save dialog answered by the test
        // with a name whose files are there already.
        {Kind::Replace, "replace", kExportButtonLabel, "Remplacer les fichiers ?"},
    };
    return all;
}

// Puts the native dialogs back however the test ends.
struct NativeDialogsGuard {
    ~NativeDialogsGuard() {
        export_file_dialogs() = native_file_dialogs();
        spot_file_dialogs() = native_file_dialogs();
    }
};

// The three files an export named "rapport" writes, there already with
// content of their own.
struct ExistingExport {
    std::vector<std::filesystem::path> files;
    explicit ExistingExport(const std::filesystem::path& folder)
        : files{folder / "rapport_oop.png", folder / "rapport_ip.png", folder / "rapport.csv"} {
        for (const auto& f : files) put(f, "ancien");
    }
    bool untouched() const {
        for (const auto& f : files)
            if (read_text_file(f).value_or("?") != "ancien") return false;
        return true;
    }
};

// Opens `dialog` as the user does, with `act` done to it once it is on
// screen; what the driver saw, or why it never ended.
struct Outcome {
    bool clicked = false;
    bool acted = false;
    bool gone = false;
    std::string title;
    std::string hung;
};

// The spot's file buttons are in the settings window, which the toolbar's
// ⚙ opens and closes; the export's button is in the results, which that
// window may cover.
bool show_settings(RealApp& app, bool shown) {
    if (app.state().settings_open == shown) return true;
    if (!app.click("⚙") || !app.run_until([&] { return app.state().settings_open == shown; })) return false;
    if (!shown) return true;
    // The file buttons are under the spot's inputs: scrolled to.
    const auto settings = app.settled(kSettingsTitle);
    if (!settings) return false;
    app.scroll_at(ImVec2(settings->min.x + 40, settings->max.y + 200), 30);
    return true;
}

Outcome open_and_act(RealApp& app, const DialogOfTheProgram& dialog, DialogAct act) {
    NativeDialogsGuard guard;
    if (!show_settings(app, dialog.kind == Kind::Open || dialog.kind == Kind::Save)) {
        ADD_FAILURE() << "the settings window did not " << (app.state().settings_open ? "close" : "open");
        return {};
    }
    if (dialog.kind == Kind::Replace) {
        export_file_dialogs().choose_save_path = [folder = app.home()](const FileChoice&) {
            return std::optional(folder / "rapport.png");
        };
    }
    Outcome out;
    DialogDriver driver(act);
    try {
        out.clicked = app.click(dialog.button);
    } catch (const DialogHung& hung) {
        out.hung = hung.what();
    }
    out.acted = driver.acted();
    out.gone = driver.dialog_gone();
    out.title = driver.title();
    return out;
}

// Escape in each dialog, round after round: each closes once, as Annuler
// does, with nothing said by GLib, and the program goes on.
TEST(RealWindowFileDialogs, EscapeClosesEachDialogOnceAndTheProgramGoesOn) {
    RealApp app;
    ASSERT_TRUE(app.wait_for_text("River — GTO", 30s));
    const ExistingExport existing(app.home());
    const SpotSettings spot_before = app.state().spot;
    const StatusLine status_before = app.state().status_line;
    for (int round = 0; round < 2; ++round) {
        for (const DialogOfTheProgram& dialog : dialogs_of_the_program()) {
            SCOPED_TRACE(std::string(dialog.name) + ", round " + std::to_string(round));
            const GLibComplaints complaints;
            const Outcome out = open_and_act(app, dialog, DialogAct::Escape);
            ASSERT_EQ(out.hung, "");
            EXPECT_TRUE(out.clicked);
            EXPECT_TRUE(out.acted);
            EXPECT_EQ(out.title, dialog.title);
            EXPECT_TRUE(out.gone);
            EXPECT_FALSE(file_dialog_open());
            EXPECT_EQ(complaints.seen(), std::vector<std::string>{});
            EXPECT_EQ(app.state().status_line, status_before);
        }
    }
    EXPECT_TRUE(existing.untouched());
    EXPECT_EQ(app.state().spot, spot_before);
    // Still the user's: the toolbar answers.
    ASSERT_TRUE(app.click("❓"));
    EXPECT_TRUE(app.wait_for_text(kHelpTitle));
}

// Each dialog's window destroyed by another program: the program does not
// wait for an answer that cannot come; it takes it as Annuler and goes on.
TEST(RealWindowFileDialogs, ADialogDestroyedFromOutsideIsCancelledAndTheProgramGoesOn) {
    RealApp app;
    ASSERT_TRUE(app.wait_for_text("River — GTO", 30s));
    const ExistingExport existing(app.home());
    const StatusLine status_before = app.state().status_line;
    for (const DialogOfTheProgram& dialog : dialogs_of_the_program()) {
        SCOPED_TRACE(dialog.name);
        const GLibComplaints complaints(gtk_words_on_a_window_destroyed_under_it());
        const Outcome out = open_and_act(app, dialog, DialogAct::DestroyDialog);
        ASSERT_EQ(out.hung, "");
        EXPECT_TRUE(out.clicked);
        EXPECT_TRUE(out.acted);
        EXPECT_EQ(out.title, dialog.title);
        EXPECT_FALSE(file_dialog_open());
        EXPECT_EQ(complaints.seen(), std::vector<std::string>{});
        EXPECT_EQ(app.state().status_line, status_before);
    }
    EXPECT_TRUE(existing.untouched());
    ASSERT_TRUE(app.click("❓"));
    EXPECT_TRUE(app.wait_for_text(kHelpTitle));
}

// The main window destroyed from outside while the export's dialog or its
// question is up: the dialog is cancelled at once, nothing is written, and
// the window is gone (the program then ends as on a close).
TEST(RealWindowFileDialogs, TheMainWindowDestroyedUnderTheExportCancelsItAndWritesNothing) {
    for (const DialogOfTheProgram& dialog : dialogs_of_the_program()) {
        if (dialog.kind != Kind::Export && dialog.kind != Kind::Replace) continue;
        SCOPED_TRACE(dialog.name);
        RealApp app;
        ASSERT_TRUE(app.wait_for_text("River — GTO", 30s));
        const ExistingExport existing(app.home());
        const Outcome out = open_and_act(app, dialog, DialogAct::DestroyMainWindow);
        ASSERT_EQ(out.hung, "");
        EXPECT_TRUE(out.acted);
        EXPECT_EQ(out.title, dialog.title);
        EXPECT_TRUE(out.gone);
        EXPECT_FALSE(file_dialog_open());
        EXPECT_TRUE(app.window().gone());
        EXPECT_TRUE(existing.untouched());
        // GTK keeps its own settings and recent files under the home.
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(app.home())) {
            const std::string name = e.path().filename();
            if (name != ".cache" && name != ".config" && name != ".local") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"rapport.csv", "rapport_ip.png", "rapport_oop.png", "torvanel"}));
    }
}

}  // namespace
}  // namespace kestavo::testing
