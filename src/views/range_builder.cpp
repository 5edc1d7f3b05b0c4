#include "views/range_builder.h"

#include "views/placeholder.h"

namespace kestavo {

void show_range_builder_window(AppState& app, RangeBuilderReport& report) {
    (void)app;
    (void)report;
    show_not_yet_available();
}

}  // namespace kestavo
