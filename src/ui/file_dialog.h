// Native dialogs (GTK 3) to choose a file to save or to open.
//
// A dialog is modal and the call blocks until the user closes it, like the
// rest of the frame waiting on the answer; meanwhile the main window keeps
// showing its last frame and answering the window system (the modal host
// below), and input meant for it is dropped.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/file_dialogs.h"

struct GLFWwindow;

namespace kestavo {

struct FileFilter {
    std::string name;                     // "Spot torvanel"
    std::vector<std::string> extensions;  // "spot" (a leading dot is allowed)
};

struct SaveDialogRequest {
    std::string title;
    FileFilter filter;
    std::string default_name;  // "spot.spot"
    bool confirm_overwrite = true;  // ask before the chosen name replaces a file
};

struct OpenDialogRequest {
    std::string title;
    FileFilter filter;
};

// What a dialog is given, once the request has been checked.
struct DialogPlan {
    std::string title;
    std::string filter_name;
    std::vector<std::string> patterns;  // glob patterns, letters in either case
    std::string default_name;           // empty: none
    bool save = false;
    bool confirm_overwrite = false;     // save only: ask before the chosen name replaces a file
};

// "*.spot" matching any letter case ("*.[sS][pP][oO][tT]"). Extensions that
// are empty or hold a path separator or glob character are left out; with
// none left, every file matches ("*").
std::vector<std::string> extension_patterns(std::span<const std::string> extensions);

// The file name part of `name` (a default name cannot choose the folder).
std::string default_file_name(std::string_view name);

DialogPlan plan_save_dialog(const SaveDialogRequest& request);
DialogPlan plan_open_dialog(const OpenDialogRequest& request);

// The chosen path, or none when the user cancelled (or no dialog could be
// shown). UI thread only.
std::optional<std::filesystem::path> save_file_dialog(const SaveDialogRequest& request);
std::optional<std::filesystem::path> open_file_dialog(const OpenDialogRequest& request);

// The question before replacing existing files, naming each:
// "Un fichier nommé « a » existe déjà. Le remplacer ?" for one,
// "Des fichiers nommés « a », « b » et « c » existent déjà. Les remplacer ?"
// for several.
std::string replace_question(std::span<const std::filesystem::path> paths);

// Asks once whether to replace the existing files `paths` (of one folder),
// names the save dialog did not ask about: the program completed the name, or
// writes others beside it. True for "Remplacer"; false when the user declines
// or no dialog could be shown. UI thread only.
bool confirm_replace_dialog(std::span<const std::filesystem::path> paths);

// The flows' dialogs (FileDialogs) as the native ones above.
FileDialogs native_file_dialogs();

// True while a dialog is on screen.
bool file_dialog_open();
// Ends the open dialog as if the user had cancelled it.
void cancel_file_dialog();

// The window that a dialog belongs to: `wait` runs about every 15 ms while a
// dialog is open (the main window redraws its last frame) and says whether
// the window is still there; once it is not, the dialog ends at once as
// cancelled (and one asked for then is not shown). The dialog stays above
// `parent` (none: no parent).
struct ModalHost {
    std::function<bool()> wait;
    GLFWwindow* parent = nullptr;
};
// Returns the host it replaces.
ModalHost set_modal_host(ModalHost host);

}  // namespace kestavo
