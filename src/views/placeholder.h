// The body of a window whose contents are not built yet.
#pragma once

#include "ui/widgets.h"

namespace kestavo {

inline void show_not_yet_available() { text("Pas encore disponible dans cette version.", UiPalette::text_muted); }

}  // namespace kestavo
