#include "app/spot_files.h"

#include "app/folders.h"

#include <fmt/format.h>

#include "app/analysis.h"
#include "app/analysis_job.h"
#include "app/text_file.h"
#include "core/file.h"

namespace kestavo {

namespace {

void set_status(AppState& app, std::string text, Rgba colour) {
    app.status_line.text = std::move(text);
    app.status_line.colour = colour;
}

}  // namespace

// The dialog does not ask about replacing: the name typed may get ".spot",
// and the question must be about the file really written (and in French,
// which GTK's own question is only on a French desktop).
FileChoice spot_save_choice() {
    return FileChoice{"Sauvegarder le spot", "Spot torvanel", {"spot"}, "spot.spot", /*dialog_confirms_replace=*/false};
}

FileChoice spot_open_choice() { return FileChoice{"Charger un spot", "Spot torvanel", {"spot"}, {}}; }

std::filesystem::path with_spot_extension(const std::filesystem::path& chosen) {
    if (chosen.has_extension() || !chosen.has_filename()) return chosen;
    std::filesystem::path out = chosen;
    out += ".spot";
    return out;
}

void save_spot_file(AppState& app, const FileDialogs& dialogs) {
    if (!dialogs.choose_save_path) return;
    const auto chosen = dialogs.choose_save_path(spot_save_choice());
    if (!chosen) return;
    const std::filesystem::path path = with_spot_extension(*chosen);
    if (!may_replace(dialogs, std::span(&path, 1))) return;
    if (auto written = write_file_replacing(path, format_spot_file(app.spot)); !written) {
        set_status(app, fmt::format("❌ Erreur écriture : {}", written.error()), kStatusErrorColour);
        return;
    }
    set_status(app, fmt::format("✅ Sauvé : {}", path.string()), kStatusOkColour);
    // A save killed in that folder on an earlier day may have left its
    // temporary there: this one folder is ours to tidy now.
    sweep_stale_temporaries(path.parent_path());
}

void load_spot_file(AppState& app, const FileDialogs& dialogs) {
    if (!dialogs.choose_open_path) return;
    const auto path = dialogs.choose_open_path(spot_open_choice());
    if (!path) return;
    const auto text = read_text_file(*path);
    if (!text) {
        set_status(app, fmt::format("❌ Lecture impossible : {}", text.error()), kStatusErrorColour);
        return;
    }
    auto parsed = parse_spot_file(*text);
    if (!parsed) {
        set_status(app, fmt::format("❌ Format invalide : {}", parsed.error()), kStatusErrorColour);
        return;
    }
    app.spot = std::move(*parsed);
    set_status(app, fmt::format("📂 Chargé : {}", path->string()), kStatusOkColour);
    if (spot_is_valid(app.spot)) start_analysis_job(app);
}

}  // namespace kestavo
