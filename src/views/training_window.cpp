#include "views/training_window.h"

#include "views/placeholder.h"
#include "views/toolbar_actions.h"

namespace kestavo {

void start_training_from_toolbar(AppState& app) { (void)app; }

void show_training_window(AppState& app) {
    (void)app;
    show_not_yet_available();
}

}  // namespace kestavo
