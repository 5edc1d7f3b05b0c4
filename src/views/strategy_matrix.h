// One player's 13 x 13 matrix of a solve result: the node's summary bar, the
// rank letters and thirteen rows of heat-map cells that select their class
// when clicked; and the legends of a node's action mix and of the colours.
#pragma once

#include <cstdint>
#include <optional>

#include "app/app_state.h"
#include "app/matrix_cells.h"
#include "app/strategy_matrices.h"
#include "engine/class.h"

namespace kestavo {

// `weights`: the player's solved range per class, for the share bar. A
// clicked cell writes its class into `clicked`.
void show_strategy_matrix(const AppState& app, const StrategyMatrices& m, std::uint32_t pot, bool is_ip, float s,
                          const ClassWeights& weights, std::optional<HandClass>& clicked);
void show_matrix_column_header(const MatrixSizes& sizes);
void show_matrix_row(const MatrixSizes& sizes, std::size_t row, const NodeMaps& maps, std::uint32_t pot,
                     const std::optional<HandClass>& selected, std::optional<HandClass>& clicked);
void show_action_mix_legend(const NodeActionSummary& mix, float width_pt);
void show_matrix_legend(const StrategyMatrices& m);

}  // namespace kestavo
