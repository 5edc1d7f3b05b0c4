#include "views/file_buttons.h"

#include <imgui.h>

#include "ui/file_dialog.h"
#include "ui/widgets.h"

namespace kestavo {

namespace {

FileFilter filter_of(const FileChoice& c) { return FileFilter{c.filter_name, c.extensions}; }

}  // namespace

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

FileDialogs native_file_dialogs() {
    FileDialogs d;
    d.choose_save_path = [](const FileChoice& c) {
        return save_file_dialog(SaveDialogRequest{c.title, filter_of(c), c.default_name});
    };
    d.choose_open_path = [](const FileChoice& c) { return open_file_dialog(OpenDialogRequest{c.title, filter_of(c)}); };
    d.confirm_replace = [](const std::filesystem::path& p) { return confirm_replace_dialog(p); };
    return d;
}

FileDialogs& spot_file_dialogs() {
    static FileDialogs dialogs = native_file_dialogs();
    return dialogs;
}

}  // namespace kestavo
