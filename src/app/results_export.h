// The export of a solver result: one save dialog gives a base name and a
// folder, then the OOP heat map, the IP heat map and the CSV table are
// written there in that order, stopping at the first failure, and the status
// line says what happened. The dialogs and the image writer are handed in, so
// the same flow runs with the native dialogs and with a test's answers.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "app/file_dialogs.h"

namespace kestavo {

inline constexpr std::string_view kExportDialogTitle =
    "Exporter le résultat (base du nom — .png et .csv seront générés)";
inline constexpr std::string_view kExportFilterName = "PNG/CSV";
inline constexpr std::string_view kExportFilterExtension = "png";
inline constexpr std::string_view kExportDefaultName = "mon_spot.png";

// Writes one player's heat map to a file; the error is the writer's text.
using WriteMatrixImage = std::function<std::expected<void, std::string>(
    const std::filesystem::path& path, const StrategyMatrices& m, bool is_ip, bool ip_facing_bet, std::uint32_t pot)>;

struct ExportTargets {
    std::string base;  // the chosen file name without its last extension; "spot" when there is none
    std::filesystem::path folder;  // its folder; "." when it names none
    std::filesystem::path oop_png, ip_png, csv;
};
ExportTargets export_targets(const std::filesystem::path& chosen);

// The save dialog of the export. The name chosen in it is never written
// itself, so the dialog does not ask about replacing it.
FileChoice export_choice();

// Asks for a file, then writes "{}_oop.png", "{}_ip.png" and "{}.csv" of
// the current result's equilibrium. When any of the three is already there,
// one question names those first; declined, nothing is written and the status
// stays. "📷 Exporté : a / b / c" once all three are in place, or "❌ Export
// impossible : {}" with the first writer's error (files written before it
// stay). Either way the folder's old temporaries of killed saves go
// (sweep_stale_temporaries). Nothing happens without a solver result or when
// the dialog is cancelled.
void export_results(AppState& app, const FileDialogs& dialogs, const WriteMatrixImage& write_image);

}  // namespace kestavo
