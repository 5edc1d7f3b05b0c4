/*
 * Applies each window's report for the frame to AppState right after the window is drawn. Picked
 * cards go into the spot's board, hand or OOP field, the seats give an effective stack, and the
 * range builder gives the OOP or IP range. The library loads a scenario, deletes one or starts a
 * save-as, and the name window writes the spot to a .spot file. Every outcome is shown through
 * status_line's text and colour, and personal_scenarios is listed again after each successful
 * delete or save. Save-as sets scenario_name to an empty string, which apply_scenario_name_report
 * later trims, saves under and resets.
 */
#include "app/window_results.h"

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "app/analysis.h"
#include "app/analysis_job.h"
#include "core/file.h"
#include "core/text.h"

namespace kestavo {

namespace {

void set_status(AppState& app, std::string text, Rgba colour) {
    app.status_line.text = std::move(text);
    app.status_line.colour = colour;
}

// A scenario's spot replaces the whole spot and is analysed when valid; a
// text that does not read leaves the spot as it was.
bool load_scenario_text(AppState& app, std::string_view text, std::string_view invalid_prefix,
                        std::string loaded_text) {
    // A text that does not parse sets the error status and leaves both the spot and the library
    // window as they were. Only a successful load closes the library, and the analysis job starts
    // only when the loaded spot passes spot_is_valid.
    auto parsed = parse_spot_file(text);
    if (!parsed) {
        set_status(app, fmt::format("{}{}", invalid_prefix, parsed.error()), kStatusErrorColour);
        return false;
    }
    app.spot = std::move(*parsed);
    set_status(app, std::move(loaded_text), kStatusOkColour);
    app.scenario_library_open = false;
    if (spot_is_valid(app.spot)) start_analysis_job(app);
    return true;
}

}  // namespace

void apply_picker_report(AppState& app, const PickerReport& report, bool open) {
    // A Valider with no selection pending writes nothing. It falls through to the check below,
    // which only drops a selection that is already empty.
    if (report.valider && app.picker_selection) {
        const std::string text = cards_text(*app.picker_selection);
        app.picker_selection.reset();
        switch (app.picker_target) {
            case PickerTarget::BoardText: app.spot.board = text; break;
            case PickerTarget::MyHand: app.spot.my_hand = text; break;
            case PickerTarget::ExactHandOop: app.spot.oop = text; break;
        }
        return;
    }
    if (report.annuler || !open) app.picker_selection.reset();
}

void apply_seats_report(AppState& app, const SeatsReport& report, bool open) {
    // The close flag is applied before Valider is read, so a Valider in the frame where the window
    // closes still writes the stack.
    if (!open) app.seats_open = false;
    if (!report.valider) return;
    // When the seats give no effective stack, the spot and status stay as they were, but the
    // window still closes below.
    if (const auto stack = effective_stack_from_seats(app.spot.seats)) {
        app.spot.effective_stack = fmt::format("{}", *stack);
        app.spot.pot_type = PotType::CustomPot;
        set_status(app, fmt::format("✅ effective_stack = {} chips appliqué", *stack), kStatusOkColour);
    }
    app.seats_open = false;
}

void apply_range_builder_report(AppState& app, const RangeBuilderReport& report, bool open) {
    RangeBuilderState& b = app.range_builder;
    // Closing clears the target and selection before Valider is read, so a Valider in that same
    // frame works from the cleared builder.
    if (!open) {
        b.selected.clear();
        b.target = kBuilderClosed;
    }
    if (!report.valider) return;
    // The target is copied and reset first, so the builder reads as closed afterwards. Only 0, the
    // OOP range, and 1, the IP range, write anything; any other value just clears the selection.
    const std::uint8_t target = b.target;
    b.target = kBuilderClosed;
    if (target == 0 || target == 1) {
        (target == 0 ? app.spot.oop : app.spot.ip) = class_selection_text(b.selected);
        set_status(app, "🎨 Range appliquée depuis le constructeur visuel", kStatusOkColour);
    }
    b.selected.clear();
}

namespace {

// Why a listed personal scenario could not be deleted, or nothing.
std::optional<std::string> delete_scenario_file(const std::filesystem::path& path) {
    // It was listed from the per-user folder; whatever stands at that
    // folder's name now may not be the user's.
    if (auto refusal = app_dir_refusal_for_writing()) return refusal;
    std::error_code ec;
    // remove returns false with no error code when nothing stands at the path, so that case is
    // reported as ENOENT.
    if (std::filesystem::remove(path, ec)) return std::nullopt;
    return os_error_text(ec ? ec.value() : ENOENT);
}

}  // namespace

void apply_library_report(AppState& app, const LibraryReport& report, bool open) {
    if (!open) app.scenario_library_open = false;
    // Both loads can apply in one frame. The personal one runs second, so when both parse, its
    // spot and status win.
    if (report.load_builtin) {
        const BuiltinScenario& s = *report.load_builtin;
        load_scenario_text(app, s.spot_text, "❌ Scénario invalide : ",
                           fmt::format("📚 Scénario chargé : {}", s.title));
    }
    if (report.load_personal) {
        const ScenarioFile& f = *report.load_personal;
        load_scenario_text(app, f.text, "❌ Scénario perso invalide : ",
                           fmt::format("📁 Scénario perso chargé : {}", f.name));
    }
    // An index at or past the end of personal_scenarios is ignored without any status.
    if (report.delete_index && *report.delete_index < app.personal_scenarios.size()) {
        const ScenarioFile& f = app.personal_scenarios[*report.delete_index];
        if (auto error = delete_scenario_file(f.path)) {
            set_status(app, fmt::format("❌ Suppression impossible : {}", *error), kStatusErrorColour);
        } else {
            set_status(app, fmt::format("🗑 Scénario '{}' supprimé", f.name), kStatusOkColour);
            app.personal_scenarios = list_scenario_files();
        }
    }
    if (report.save_as) app.scenario_name = std::string();
}

std::string scenario_file_stem(std::string_view trimmed_name) {
    std::string stem;
    std::size_t i = 0;
    while (i < trimmed_name.size()) {
        // Each decoded character is either kept with all its bytes or replaced by a single '_'.
        // For example, "3/4 pot" becomes "3_4 pot", and a two-byte "é" stays two bytes.
        const DecodedChar d = utf8_decode_at(trimmed_name, i);
        const bool keep = d.ch != kReplacementChar &&
                          (is_letter_or_digit(d.ch) || d.ch == U' ' || d.ch == U'-' || d.ch == U'_');
        if (keep) {
            stem.append(trimmed_name.substr(i, d.size));
        } else {
            stem += '_';
        }
        i += d.size;
    }
    return stem;
}

void apply_scenario_name_report(AppState& app, const ScenarioNameReport& report, bool open) {
    if (report.ok && app.scenario_name) {
        // The name is taken and reset before any check, so an empty name or a refused write also
        // ends the naming.
        const std::string name(trim(*app.scenario_name));
        app.scenario_name.reset();
        if (name.empty()) {
            set_status(app, "❌ Nom de scénario vide", kStatusErrorColour);
            return;
        }
        if (auto refusal = app_dir_refusal_for_writing()) {
            set_status(app, fmt::format("❌ Erreur écriture : {}", *refusal), kStatusErrorColour);
            return;
        }
        const std::string stem = scenario_file_stem(name);
        // Different names can give the same stem: "a/b" and "a:b" both give "a_b.spot", and the
        // later save replaces the earlier file.
        const auto path = scenarios_dir() / fmt::format("{}.spot", stem);
        if (auto written = write_file_replacing(path, format_spot_file(app.spot)); !written) {
            set_status(app, fmt::format("❌ Erreur écriture : {}", written.error()), kStatusErrorColour);
            return;
        }
        set_status(app, fmt::format("📁 Scénario '{}' sauvé", stem), kStatusOkColour);
        app.personal_scenarios = list_scenario_files();
        return;
    }
    if (report.annuler || !open) app.scenario_name.reset();
}

void apply_help_report(AppState& app, const HelpReport& report, bool open) {
    // A new section is set before the close check, so closing in the same frame still leaves
    // help_section empty.
    if (report.new_section) app.help_section = *report.new_section;
    if (!open) app.help_section.reset();
}

}  // namespace kestavo
