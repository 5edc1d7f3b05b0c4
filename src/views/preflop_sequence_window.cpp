#include "views/preflop_sequence_window.h"

#include "views/placeholder.h"

namespace kestavo {

void show_preflop_sequence_window(AppState& app) {
    (void)app;
    show_not_yet_available();
}

}  // namespace kestavo
