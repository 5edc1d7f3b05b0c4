// The state the program starts with.
#pragma once

#include <filesystem>

#include "app/app_state.h"

namespace kestavo {

// Every field at its start value: the default spot, Auto on, no result, the
// solve cache on `cache_folder` when it exists or can be created (none
// otherwise, silently: the rapid modes then solve every time), and the
// personal scenarios listed. When the per-user folder is refused
// (app_dir_refusal) there is neither cache nor scenario, and the status line
// says why, as an error.
AppState make_app_state(const std::filesystem::path& cache_folder = cache_dir());

// At start-up, before the window: when the per-user folder is refused, says
// why on standard error.
void report_app_dir_refusal();

}  // namespace kestavo
