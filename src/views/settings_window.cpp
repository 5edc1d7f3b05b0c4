#include "views/settings_window.h"

#include "views/placeholder.h"

namespace kestavo {

void show_settings_window(AppState& app) {
    (void)app;
    show_not_yet_available();
}

}  // namespace kestavo
