#include "views/tournament_config.h"

#include "views/placeholder.h"

namespace kestavo {

void show_tournament_config_window(AppState& app) {
    (void)app;
    show_not_yet_available();
}

}  // namespace kestavo
