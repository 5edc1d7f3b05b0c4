#include "views/help_window.h"

#include "views/placeholder.h"

namespace kestavo {

void show_help_window(AppState& app, HelpReport& report) {
    (void)app;
    (void)report;
    show_not_yet_available();
}

}  // namespace kestavo
