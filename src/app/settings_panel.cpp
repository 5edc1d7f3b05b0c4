/*
 * Holds the fixed help lines of the settings window and formats its spot-dependent texts. The help
 * lines are static constexpr arrays of literals, so the spans returned over them stay valid for
 * the whole program.
 */
#include "app/settings_panel.h"

#include <fmt/format.h>

namespace kestavo {

namespace {

// Each empty string here is drawn as a blank line between sections.
constexpr std::string_view kInputFormatHelp[] = {
    "• Cartes : 2 caractères chacune, suit en lettre.",
    "  Ah = As de cœur, Ks = Roi de pique",
    "  h=♥  d=♦  c=♣  s=♠",
    "",
    "• Board : cartes collées sans espace.",
    "  Ex : AhKsQd2c7h (river complète)",
    "",
    "• Ranges : format texte habituel des solveurs, séparé par virgules.",
    "  AA      = paire d'as (6 combos)",
    "  AKs     = AK suited (4 combos)",
    "  AKo     = AK offsuit (12 combos)",
    "  JJ+     = JJ, QQ, KK, AA",
    "  A2s+    = A2s à AKs",
    "  AhKs    = combo exact",
    "  AKo:0.5 = AK offsuit avec poids 0.5",
};

constexpr std::string_view kModeHelp[] = {
    "• River : board complet, calcul instantané.",
    "• Turn unifié : optimise les décisions au turn ET sur les rivers (CFR complet).",
    "• Turn rapide : moyenne sur les 48 rivers (plus rapide).",
    "• Flop : 2352 sous-spots, peut prendre quelques secondes.",
};

}  // namespace

std::string_view settings_solve_label(Mode mode, bool busy) {
    // Assistant is the only mode with its own labels; every other mode shares "RÉSOUDRE".
    if (mode == Mode::Assistant) return busy ? "Analyse en cours…" : "ANALYSER MA SITUATION";
    return busy ? "Résolution en cours…" : "RÉSOUDRE";
}

std::string presets_section_title(TableFormat format) {
    return fmt::format("🃏  Ranges pré-définies ({})", table_format_label(format));
}

std::string history_section_title(std::size_t entries) { return fmt::format("🕘 Historique ({})", entries); }

// The array converts to a span over its full length, so adding a line needs no count change.
std::span<const std::string_view> input_format_help_lines() { return kInputFormatHelp; }

std::span<const std::string_view> mode_help_lines() { return kModeHelp; }

}  // namespace kestavo
