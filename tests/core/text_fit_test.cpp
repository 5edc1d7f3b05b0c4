#include "core/text_fit.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/text.h"

namespace kestavo {
namespace {

// One unit per character, two for a character beyond the Basic Multilingual
// Plane (an emoji drawn wide).
float units(std::string_view s) {
    float w = 0;
    for (char32_t c : utf8_decode(s)) w += c > 0xFFFF ? 2.0f : 1.0f;
    return w;
}

TEST(TextFit, ElidesToTheWidthBetweenCharacters) {
    struct Case {
        std::string_view text;
        float width;
        std::string_view shown;
    };
    const Case cases[] = {
        {"abcdef", 6, "abcdef"},         // fits as it is
        {"abcdef", 5, "abcd…"},
        {"abcdef", 1, "…"},
        {"abcdef", 0, "…"},              // nothing fits: the mark alone
        {"ab  cdef", 5, "ab…"},          // no blank before the mark
        {"éèàùç", 3, "éè…"},             // two-byte characters kept whole
        {"📷 Exporté : a.png", 6, "📷 Ex…"},  // the emoji counted wide, never split
        {"📷 Exporté", 2, "…"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        const std::string shown = elide_to_width(c.text, c.width, units);
        EXPECT_EQ(shown, c.shown) << c.text << " in " << c.width;
        EXPECT_TRUE(is_valid_utf8(shown)) << c.text;
        if (shown != c.text) {
            EXPECT_LE(units(shown), std::max(c.width, units(kEllipsis))) << c.text;
        }
    }
}

}  // namespace
}  // namespace kestavo
