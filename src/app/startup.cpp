#include "app/startup.h"

namespace kestavo {

AppState make_app_state(const std::filesystem::path& cache_folder) {
    AppState app;
    app.solve_cache = open_solve_cache(cache_folder);
    app.personal_scenarios = list_scenario_files();
    return app;
}

}  // namespace kestavo
