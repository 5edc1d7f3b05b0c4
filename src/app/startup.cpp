/*
 * Builds the starting app state, and reports on stderr why the app folder cannot be used. When
 * app_dir_refusal gives a reason, the state holds only the status line and that reason, with no
 * solve cache or scenario list.
 */
#include "app/startup.h"

#include <cstdio>

#include <fmt/format.h>

namespace kestavo {

AppState make_app_state(const std::filesystem::path& cache_folder) {
    AppState app;
    if (auto refusal = app_dir_refusal()) {
        app.status_line = StatusLine{app_dir_refusal_line(*refusal), kStatusErrorColour};
        app.app_dir_refusal_said = refusal;
        return app;
    }
    // The cache is given a check it calls later, which returns true only while
    // app_dir_refusal_for_writing reports no refusal.
    app.solve_cache = open_solve_cache(cache_folder, [] { return !app_dir_refusal_for_writing(); });
    app.personal_scenarios = list_scenario_files();
    return app;
}

// Prints nothing when there is no refusal; otherwise writes one line and flushes stderr.
void report_app_dir_refusal() {
    if (const auto refusal = app_dir_refusal()) {
        const std::string line = fmt::format("Kestavo : {}\n", *refusal);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
}

}  // namespace kestavo
