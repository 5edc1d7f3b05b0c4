/*
 * Draws the save, load and scenario buttons, and holds the file dialogs the save and load flows
 * share.
 */
#include "views/file_buttons.h"

#include <imgui.h>

#include "ui/file_dialog.h"
#include "ui/widgets.h"

namespace kestavo {

FileButtonClicks show_file_buttons() {
    FileButtonClicks clicks;
    clicks.save = plain_button("💾  Sauver");
    tooltip_on_hover("Enregistre les paramètres dans un fichier .spot");
    ImGui::SameLine();
    clicks.load = plain_button("📂  Charger");
    tooltip_on_hover("Recharge un spot sauvegardé précédemment");
    ImGui::SameLine();
    clicks.scenarios = plain_button("📚  Scénarios");
    tooltip_on_hover("Bibliothèque de spots classiques prêts à analyser");
    return clicks;
}

FileDialogs& spot_file_dialogs() {
    // Made once on first call and returned by reference, so other dialogs can be assigned in its
    // place.
    static FileDialogs dialogs = native_file_dialogs();
    return dialogs;
}

}  // namespace kestavo
