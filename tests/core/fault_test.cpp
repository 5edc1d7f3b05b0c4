/*
 * Checks the fault mechanism. KV_ASSERT and fault() hand a Fault, with its message and source
 * position, to the installed hook and then throw it. install_fault_hook returns the hook it
 * replaces, so each test saves that hook and puts it back at the end, and hooks chain by calling a
 * saved earlier one. record_fault passes a non-fatal trouble to the hook once per calling place
 * until forget_recorded_troubles clears that record, while fault() reaches the hook every time.
 */
#include "core/fault.h"

#include <exception>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

namespace kestavo {
namespace {

// Checked at compile time, so a handler for std::exception can never swallow a Fault.
static_assert(!std::is_base_of_v<std::exception, Fault>);

TEST(Fault, CallsTheHookThenThrowsWithMessageAndPosition) {
    std::vector<std::string> seen;
    auto previous = install_fault_hook([&](const Fault& f) { seen.push_back(f.message); });
    try {
        // The message is formatted from its arguments: "{}" with 7 becomes "groupe non vide 7".
        KV_ASSERT(1 + 1 == 3, "groupe non vide {}", 7);
        FAIL() << "KV_ASSERT did not fault";
    } catch (const Fault& f) {
        EXPECT_EQ(f.message, "groupe non vide 7");
        ASSERT_TRUE(f.position);
        EXPECT_NE(f.position->file.find("fault_test.cpp"), std::string::npos);
        EXPECT_GT(f.position->line, 0u);
    }
    EXPECT_EQ(seen, std::vector<std::string>{"groupe non vide 7"});
    KV_ASSERT(true, "never");
    install_fault_hook(previous);
}

TEST(Fault, HooksChainThroughThePreviousOne) {
    std::vector<std::string> order;
    auto original = install_fault_hook([&](const Fault&) { order.push_back("first"); });
    // Installing an empty hook takes the first lambda out and returns it, so the second hook can
    // call it by value.
    FaultHook first = install_fault_hook({});
    install_fault_hook([&, first](const Fault& f) {
        order.push_back("second");
        if (first) first(f);
    });
    EXPECT_THROW(fault("x"), Fault);
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    install_fault_hook(original);
}

TEST(Fault, AHookThatFaultsOrThrowsDoesNotHideTheFault) {
    int calls = 0;
    auto previous = install_fault_hook([&](const Fault&) {
        ++calls;
        // The caught message and the single call below show that a fault inside the hook neither
        // re-enters it nor replaces the original Fault.
        fault("dans le hook");  // must not recurse into the hook
    });
    try {
        fault("d'origine");
    } catch (const Fault& f) {
        EXPECT_EQ(f.message, "d'origine");
    }
    EXPECT_EQ(calls, 1);
    install_fault_hook(previous);
}

TEST(Fault, NotCaughtAsStdException) {
    auto previous = install_fault_hook({});
    bool caught_as_std = false, caught_as_fault = false;
    try {
        try {
            fault("x");
        } catch (const std::exception&) {
            caught_as_std = true;
        }
    } catch (const Fault&) {
        caught_as_fault = true;
    }
    EXPECT_FALSE(caught_as_std);
    EXPECT_TRUE(caught_as_fault);
    install_fault_hook(previous);
}

TEST(Fault, PositionFormat) {
    EXPECT_EQ(format_source_position({"src/a.cpp", 12, 5}), "src/a.cpp:12:5");
}

// Two places that each report one kind of trouble that is not fatal.
void flush_trouble(int n) { record_fault("dossier " + std::to_string(n)); }
void other_trouble() { record_fault("autre"); }

TEST(Fault, ATroubleFromOnePlaceIsRecordedOncePerRun) {
    forget_recorded_troubles();
    std::vector<std::string> seen;
    auto previous = install_fault_hook([&](const Fault& f) { seen.push_back(f.message); });
    for (int i = 0; i < 5; ++i) flush_trouble(i);
    other_trouble();
    other_trouble();
    EXPECT_EQ(seen, (std::vector<std::string>{"dossier 0", "autre"}));
    // Faults themselves are always recorded.
    for (int i = 0; i < 2; ++i) EXPECT_THROW(fault("grave"), Fault);
    // The two recorded troubles plus the two thrown faults make four.
    EXPECT_EQ(seen.size(), 4u);
    install_fault_hook(previous);

    // A trouble raised while the hook runs never reaches it, so it is not
    // taken as recorded: the next one from that place is.
    forget_recorded_troubles();
    seen.clear();
    previous = install_fault_hook([&](const Fault& f) {
        seen.push_back(f.message);
        flush_trouble(-1);
    });
    other_trouble();
    // Dossier 7 reaches the hook because the -1 raised inside it was never delivered; dossier 8
    // then does not.
    flush_trouble(7);
    flush_trouble(8);
    EXPECT_EQ(seen, (std::vector<std::string>{"autre", "dossier 7"}));
    install_fault_hook(previous);
    forget_recorded_troubles();
}

}  // namespace
}  // namespace kestavo
