// Very long input in the program's real window: a paste of twenty thousand
// characters into a range field is refused with a readable error, and the
// program goes on.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>

#include "real_app.h"

namespace kestavo::testing {
namespace {

bool idle(RealApp& app) {
    return app.run_until([&] { return !app.state().analysis_busy && !app.state().auto_solve_deadline; }, 30s);
}

TEST(RealWindowLongInput, TwentyThousandCharactersPastedInARangeShowTheErrorAndTheProgramGoesOn) {
    RealApp app;
    ASSERT_TRUE(app.wait_for_text("River — GTO", 20s));
    ASSERT_TRUE(idle(app));
    app.state().auto_solve = false;

    // The OOP field, found by the range it shows, emptied and pasted into.
    const auto oop = app.settled("AA,KK,AKs");
    ASSERT_TRUE(oop);
    ASSERT_TRUE(app.click("AA,KK,AKs"));
    app.press_key(XK_a, true);
    const std::string pasted(20000, 'Z');
    app.paste(pasted);
    ASSERT_TRUE(app.run_until([&] { return app.state().spot.oop == pasted; }, 5s));

    ASSERT_TRUE(app.click("RÉSOUDRE"));
    // The error quotes only the start of the bad token.
    const std::string error = "Range OOP : BadToken(\"" + std::string(40, 'Z') + "…\")";
    ASSERT_TRUE(app.wait_for_text(error, 30s));
    ASSERT_TRUE(app.wait_for_text("Erreur"));
    app.screenshot("long_range_error");

    // Still running: a usable range in the same field solves again.
    app.click_at(oop->center());
    app.press_key(XK_a, true);
    app.type("AA,KK");
    ASSERT_TRUE(app.run_until([&] { return app.state().spot.oop == "AA,KK"; }, 5s));
    ASSERT_TRUE(app.click("RÉSOUDRE"));
    EXPECT_TRUE(app.wait_for_text("River — GTO", 30s));
    EXPECT_TRUE(app.wait_until_gone(error));
}

}  // namespace
}  // namespace kestavo::testing
