// Fitting a text on one line of a given width: the text as it is when it
// fits, otherwise its longest beginning that fits with "…" after it. The
// width of a text is whatever the caller measures (fonts live above core).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace kestavo {

inline constexpr std::string_view kEllipsis = "…";

using TextWidth = std::function<float(std::string_view)>;

// Cuts between characters (never inside a UTF-8 sequence), drops the blanks
// before the "…", and gives "…" alone when nothing else fits.
std::string elide_to_width(std::string_view text, float max_width, const TextWidth& width_of);

}  // namespace kestavo
