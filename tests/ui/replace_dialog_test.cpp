// The question asked before a save replaces files the save dialog did not
// see: it shows over the window, which keeps redrawing, and a cancel keeps
// the files.
#include <gtest/gtest.h>

#include "ui/file_dialog.h"
#include "real_app.h"
#include "ui/window.h"

namespace kestavo {
namespace {

TEST(RealWindowReplaceDialog, AsksOverTheWindowAndACancelAnswersNo) {
    auto window = testing::open_small_window(800, 500);
    // With no window available the test is skipped, not failed.
    if (!window) GTEST_SKIP() << debug_string(window.error());
    Window& w = **window;

    const int redraws_before = w.modal_redraws();
    bool seen_open = false;
    // The host redraws the window while the dialog is up. Eight redraws after the baseline, it
    // cancels the dialog so the test ends without any input.
    set_modal_host(ModalHost{[&] {
                                 const bool alive = w.redraw_last_frame();
                                 seen_open = seen_open || file_dialog_open();
                                 if (w.modal_redraws() - redraws_before >= 8) cancel_file_dialog();
                                 return alive;
                             },
                             w.handle()});
    const std::filesystem::path one[] = {"/tmp/dossier/mon %s spot.spot"};
    // A cancel answers no.
    EXPECT_FALSE(confirm_replace_dialog(one));
    EXPECT_TRUE(seen_open);
    EXPECT_FALSE(file_dialog_open());

    // Several files, one question.
    const std::filesystem::path three[] = {"/tmp/dossier/a_oop.png", "/tmp/dossier/a_ip.png", "/tmp/dossier/a.csv"};
    const int redraws_again = w.modal_redraws();
    int opened = 0;
    bool was_open = false;
    set_modal_host(ModalHost{[&] {
                                 const bool alive = w.redraw_last_frame();
                                 const bool open = file_dialog_open();
                                 // Counts each time the dialog opens, so three files must give
                                 // exactly one question.
                                 if (open && !was_open) ++opened;
                                 was_open = open;
                                 if (w.modal_redraws() - redraws_again >= 8) cancel_file_dialog();
                                 return alive;
                             },
                             w.handle()});
    EXPECT_FALSE(confirm_replace_dialog(three));
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(file_dialog_open());
    // Clears the host, whose callbacks capture this test's locals by reference.
    set_modal_host({});
}

}  // namespace
}  // namespace kestavo
