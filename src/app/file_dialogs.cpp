/*
 * Finds which of a save's targets already exist and asks the user once whether to replace them.
 */
#include "app/file_dialogs.h"

#include <system_error>

namespace kestavo {

namespace {

// Anything at that name, a dangling link included.
bool name_taken(const std::filesystem::path& p) {
    std::error_code ec;
    const auto st = std::filesystem::symlink_status(p, ec);
    return !ec && st.type() != std::filesystem::file_type::not_found;
}

}  // namespace

bool may_replace(const FileDialogs& dialogs, std::span<const std::filesystem::path> targets) {
    std::vector<std::filesystem::path> taken;
    for (const std::filesystem::path& p : targets) {
        if (name_taken(p)) taken.push_back(p);
    }
    // With nothing already there, no question is asked.
    if (taken.empty()) return true;
    // A missing confirm_replace counts as the user refusing.
    return dialogs.confirm_replace && dialogs.confirm_replace(taken);
}

}  // namespace kestavo
