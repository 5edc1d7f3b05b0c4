// The tournament configuration, the preflop sequence window and the scenario
// library in the program's window, driven through real input.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "real_app.h"
#include "views/main_window.h"

namespace kestavo::testing {
namespace {

TEST(RealWindowTournament, ConfigAppliesThePreflopSpot) {
    RealApp app;
    app.state().auto_solve = false;
    ASSERT_TRUE(app.click("🎲"));
    app.run_for(1000ms);
    app.screenshot("tournament_config");
    ASSERT_TRUE(app.wait_for_text("MTT · 6-max · niveau 200/400 ante 50 · stack 10000"));
}

}  // namespace
}  // namespace kestavo::testing
