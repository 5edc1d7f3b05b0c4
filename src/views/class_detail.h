// The detail of the selected hand class, under the matrices: its header line
// and, for the equilibrium and the exploit result, one wrapping line of
// chips per solve.
#pragma once

#include <string_view>

#include "app/analysis_report.h"
#include "app/class_detail.h"
#include "engine/class.h"

namespace kestavo {

void show_selected_class(const HandClass& cls, const AnalysisReport& report);
void show_selected_class_header(const HandClass& cls);
void show_class_values(std::string_view caption, const StrategyMatrices& m, const HandClass& cls);
void show_class_detail_card(const ClassDetailLine& line);
void show_styled_frame(std::string_view caption, std::string_view value, Rgba colour);

}  // namespace kestavo
