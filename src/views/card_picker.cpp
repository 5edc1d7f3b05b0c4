#include "views/card_picker.h"

#include "views/placeholder.h"

namespace kestavo {

void show_card_picker_window(AppState& app, const PickerSpec& spec, PickerReport& report) {
    (void)app;
    (void)spec;
    (void)report;
    show_not_yet_available();
}

}  // namespace kestavo
