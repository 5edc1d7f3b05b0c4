/*
 * Builds the CSV text of a report and writes it through the replacing file helper. The pot and the
 * EVs go into comment lines at the top. After a blank line and the column line, each grid class
 * gets one row of five cells, taken from the baseline maps in the order the column line names
 * them.
 */
#include "app/results_csv.h"

#include <cmath>

#include <fmt/format.h>

#include "core/file.h"
#include "core/number.h"
#include "engine/class.h"

namespace kestavo {

namespace {

// The separator is added before anything else. A row therefore always has its five commas, and the
// cell stays empty when the map is absent, lacks the class or holds a non-finite value.
void append_cell(std::string& out, const std::optional<ClassMap>& map, const HandClass& cls) {
    out += ',';
    if (!map) return;
    const auto it = map->find(cls);
    if (it == map->end() || !std::isfinite(it->second)) return;
    out += format_fixed(it->second, 4);
}

}  // namespace

std::string results_csv_text(const AnalysisReport& report) {
    const StrategyMatrices& b = report.baseline;
    std::string out;
    // The reserve is only a capacity guess; the text grows past it when needed.
    out.reserve(9 * 1024);
    out += "# torvanel — export CSV\n";
    out += fmt::format("# Pot: {} chips\n", report.pot);
    // The blanks line the values up in one column.
    out += fmt::format("# EV OOP baseline: {}\n", format_fixed(b.ev_oop, 2, true));
    out += fmt::format("# EV IP baseline:  {}\n", format_fixed(b.ev_ip, 2, true));
    // Only the exploit result's two EVs are exported; its maps never reach the rows.
    if (report.exploit) {
        out += fmt::format("# EV OOP exploit:  {}\n", format_fixed(report.exploit->ev_oop, 2, true));
        out += fmt::format("# EV IP exploit:   {}\n", format_fixed(report.exploit->ev_ip, 2, true));
    }
    out += "\nclass,oop_bet_freq,ip_bet_freq_after_check,ip_call_freq_face_bet,oop_ev_class,ip_ev_class\n";
    for (const HandClass& cls : grid_classes()) {
        out += format_hand_class(cls);
        // These five calls must stay in the order of the column line above, or values land under
        // the wrong headers.
        append_cell(out, b.oop_bet, cls);
        append_cell(out, b.ip_bet_after_check, cls);
        append_cell(out, b.ip_call_vs_bet, cls);
        append_cell(out, b.oop_ev, cls);
        append_cell(out, b.ip_ev, cls);
        out += '\n';
    }
    return out;
}

// The helper's error is passed on unchanged.
std::expected<void, std::string> write_results_csv(const std::filesystem::path& path, const AnalysisReport& report) {
    return write_file_replacing(path, results_csv_text(report));
}

}  // namespace kestavo
