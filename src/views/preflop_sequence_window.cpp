#include "views/preflop_sequence_window.h"

#include "views/placeholder.h"

namespace kestavo {

void show_preflop_sequence_window(AppState& app, PreflopSequenceReport& report) {
    (void)app;
    (void)report;
    show_not_yet_available();
}

}  // namespace kestavo
