/*
 * Chooses the library's hint: the refusal's line in the error colour when the per-user folder is
 * refused, or else the scenarios folder's path in muted text.
 */
#include "app/scenario_library.h"

#include <fmt/format.h>

#include "app/folders.h"
#include "app/result_colours.h"

namespace kestavo {

LibraryHint scenario_library_hint(const std::filesystem::path& scenarios_folder,
                                  const std::optional<std::string>& refusal) {
    if (refusal) return {app_dir_refusal_line(*refusal), kStatusErrorColour};
    return {fmt::format("💡 Astuce : sauve tes propres scénarios dans {}", scenarios_folder.string()),
            result_colours::text_muted};
}

}  // namespace kestavo
