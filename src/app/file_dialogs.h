// The file dialogs a flow opens (save, open, and the question before
// replacing files), handed to the flow so that it runs the same with the
// native dialogs and with answers given by a test.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestavo {

// What a file dialog is asked to show.
struct FileChoice {
    std::string title;
    std::string filter_name;              // "Spot torvanel"
    std::vector<std::string> extensions;  // "spot"
    std::string default_name;             // save only: "spot.spot"
    // Save only: the dialog asks before the name chosen in it replaces a
    // file. Off for a flow that writes other files than that name, which
    // asks about those itself.
    bool dialog_confirms_replace = true;
};

// Each dialog blocks until the user answers. A missing function counts as a
// dialog the user cancelled.
struct FileDialogs {
    std::function<std::optional<std::filesystem::path>(const FileChoice&)> choose_save_path;
    std::function<std::optional<std::filesystem::path>(const FileChoice&)> choose_open_path;
    // These files (one or several, of one folder) exist: replace them? One
    // question for all of them.
    std::function<bool(std::span<const std::filesystem::path>)> confirm_replace;
};

// Before a save writes `targets`: asks once about those already there (a
// folder or a dangling link counts), naming them in their order. True when
// none is there or the user chose to replace them.
bool may_replace(const FileDialogs& dialogs, std::span<const std::filesystem::path> targets);

}  // namespace kestavo
