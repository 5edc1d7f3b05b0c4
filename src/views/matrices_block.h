// The strategy header (which node each player's matrix shows, and the export
// button) and the block that lays out one result's OOP and IP matrices side
// by side with the colour legend under them.
#pragma once

#include <optional>

#include "app/analysis_report.h"
#include "app/app_state.h"
#include "engine/class.h"

namespace kestavo {

inline constexpr std::string_view kExportButtonLabel = "📷  Exporter PNG + CSV";
inline constexpr std::string_view kExportButtonHover =
    "Génère 3 fichiers : matrice OOP en PNG, matrice IP en PNG, et un CSV avec toutes les données chiffrées.";

// A selector only for a player with facing-bet data; the button always.
void show_strategy_header(bool oop_facing_bet, IpNode& ip_view_node, OopNode& oop_view_node, bool ip_facing_bet,
                          bool& export_request);
void show_oop_node_choices(OopNode& node);
void show_ip_node_choices(IpNode& node);

// `m` is the report's baseline or exploit result; the report gives the pot
// and each player's solved range. Both matrices write one clicked slot.
void show_strategy_matrices(AppState& app, const StrategyMatrices& m, const AnalysisReport& report,
                            std::optional<HandClass>& clicked);
void show_matrix_columns(AppState& app, const StrategyMatrices& m, const AnalysisReport& report, float s,
                         std::optional<HandClass>& clicked);
void show_oop_matrix_column(AppState& app, const StrategyMatrices& m, const AnalysisReport& report, float s,
                            std::optional<HandClass>& clicked);
void show_ip_matrix_column(AppState& app, const StrategyMatrices& m, const AnalysisReport& report, float s,
                           std::optional<HandClass>& clicked);

}  // namespace kestavo
