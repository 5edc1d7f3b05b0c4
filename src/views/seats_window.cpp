#include "views/seats_window.h"

#include "views/placeholder.h"

namespace kestavo {

void show_seats_window(AppState& app, SeatsReport& report) {
    (void)app;
    (void)report;
    show_not_yet_available();
}

}  // namespace kestavo
