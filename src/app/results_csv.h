// The CSV table of a result: a comment header with the pot and the EVs, then
// one row per hand class in grid order with the equilibrium's frequencies
// and EVs. Of an exploit result only its two EVs reach the header.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "app/analysis_report.h"

namespace kestavo {

// The whole file text, every line ended by a line feed.
std::string results_csv_text(const AnalysisReport& report);

// Written whole through a temporary file renamed over the target, so a
// failure never leaves half a table; the error is the system's text.
std::expected<void, std::string> write_results_csv(const std::filesystem::path& path, const AnalysisReport& report);

}  // namespace kestavo
