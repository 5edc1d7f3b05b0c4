// The texts of the settings window that depend on the spot: the solve
// button's label, the titles that carry a value, and the two help sections.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "app/spot.h"

namespace kestavo {

// "ANALYSER MA SITUATION" / "Analyse en cours…" in Assistant, "RÉSOUDRE" /
// "Résolution en cours…" otherwise.
std::string_view settings_solve_label(Mode mode, bool busy);

// "🃏  Ranges pré-définies (6-max)".
std::string presets_section_title(TableFormat format);

// "🕘 Historique (3)".
std::string history_section_title(std::size_t entries);

// The lines of "Aide format des cartes" and "Aide modes"; empty lines are
// blank lines.
std::span<const std::string_view> input_format_help_lines();
std::span<const std::string_view> mode_help_lines();

}  // namespace kestavo
