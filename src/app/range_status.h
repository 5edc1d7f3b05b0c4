// The one-line status under a range field: how many combos the text holds
// and what share of all hands, or why it does not read.
#pragma once

#include <string>
#include <string_view>

#include "app/status_line.h"

namespace kestavo {

struct RangeStatus {
    std::string text;
    Rgba colour;
    friend bool operator==(const RangeStatus&, const RangeStatus&) = default;
};

// "⚠ vide" for a blank text, "⚠ {}" with the reader's error, else
// "{} combos · {:.1}%" (combos of weight above 0; the share sums the
// weights), coloured by the combo count: below 51, 201, 401, and beyond.
RangeStatus range_status(std::string_view text);

}  // namespace kestavo
