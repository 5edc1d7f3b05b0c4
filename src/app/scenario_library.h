// What the "📚  Bibliothèque de scénarios" window says about the user's own
// scenarios when it has none to list.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/status_line.h"

namespace kestavo {

struct LibraryHint {
    std::string text;
    Rgba colour;
    friend bool operator==(const LibraryHint&, const LibraryHint&) = default;
};

// Where to save them ("💡 Astuce : sauve tes propres scénarios dans
// {folder}", muted) or, when the per-user folder is refused
// (app_dir_refusal), why nothing can be saved: the start-up status line's
// text and colour, which the analyses replace soon after start-up.
LibraryHint scenario_library_hint(const std::filesystem::path& scenarios_folder,
                                  const std::optional<std::string>& refusal);

}  // namespace kestavo
