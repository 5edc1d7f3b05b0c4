/*
 * Runs the export of a solver result. export_targets derives the three output paths from the
 * single name picked in the save dialog. export_results asks for that name, checks for
 * replacement, then writes the OOP image, the IP image and the CSV in that order. The dialogs and
 * the image writer arrive as parameters, and the status line on AppState is the only place the
 * outcome shows.
 */
#include "app/results_export.h"

#include <fmt/format.h>

#include "app/folders.h"
#include "app/matrix_cells.h"
#include "app/results_csv.h"
#include "core/text.h"

namespace kestavo {

namespace {

// Sanitized because the name goes into the status line as UTF-8 text.
std::string file_name_text(const std::filesystem::path& p) { return utf8_sanitize(p.filename().string()); }

void set_status(AppState& app, std::string text, Rgba colour) {
    app.status_line.text = std::move(text);
    app.status_line.colour = colour;
}

}  // namespace

ExportTargets export_targets(const std::filesystem::path& chosen) {
    ExportTargets t;
    // stem() drops only the last extension. "exports/mon_spot.png" gives
    // "exports/mon_spot_oop.png", "exports/mon_spot_ip.png" and "exports/mon_spot.csv". An empty
    // stem or one that is not valid UTF-8 falls back to "spot".
    const std::string stem = chosen.has_filename() ? chosen.stem().string() : std::string();
    t.base = !stem.empty() && is_valid_utf8(stem) ? stem : "spot";
    t.folder = chosen.parent_path();
    // A bare name such as "x.png" has an empty parent path, so the files go to the current folder.
    if (t.folder.empty()) t.folder = ".";
    t.oop_png = t.folder / fmt::format("{}_oop.png", t.base);
    t.ip_png = t.folder / fmt::format("{}_ip.png", t.base);
    t.csv = t.folder / fmt::format("{}.csv", t.base);
    return t;
}

FileChoice export_choice() {
    return FileChoice{std::string(kExportDialogTitle),
                      std::string(kExportFilterName),
                      {std::string(kExportFilterExtension)},
                      std::string(kExportDefaultName),
                      false};
}

void export_results(AppState& app, const FileDialogs& dialogs, const WriteMatrixImage& write_image) {
    // Returns silently both without a result and with a result that holds no value.
    if (!app.current_result || !app.current_result->has_value()) return;
    if (!dialogs.choose_save_path) return;
    const std::optional<std::filesystem::path> chosen = dialogs.choose_save_path(export_choice());
    if (!chosen) return;
    const ExportTargets t = export_targets(*chosen);
    const std::filesystem::path targets[] = {t.oop_png, t.ip_png, t.csv};
    // If replacing is declined, nothing is written and the status line is left as it was.
    if (!may_replace(dialogs, targets)) return;
    // The dialogs blocked the frame: the result is read again after them.
    if (!app.current_result || !app.current_result->has_value()) return;
    const AnalysisReport& report = **app.current_result;
    const bool ip_facing = is_facing_bet(app.spot.ip_view_node);

    // Each write runs only after the one before it succeeded, so `written` holds the first error.
    // Files already written before that error stay on disk.
    std::expected<void, std::string> written = write_image(t.oop_png, report.baseline, false, ip_facing, report.pot);
    if (written) written = write_image(t.ip_png, report.baseline, true, ip_facing, report.pot);
    if (written) written = write_results_csv(t.csv, report);
    // An export killed there on an earlier day may have left its
    // temporaries beside these files: this one folder is ours to tidy now.
    sweep_stale_temporaries(t.folder);
    if (!written) {
        set_status(app, fmt::format("❌ Export impossible : {}", written.error()), kStatusErrorColour);
        return;
    }
    set_status(app,
               fmt::format("📷 Exporté : {} / {} / {}", file_name_text(t.oop_png), file_name_text(t.ip_png),
                           file_name_text(t.csv)),
               kStatusOkColour);
}

}  // namespace kestavo
