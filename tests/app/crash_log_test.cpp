#include "app/crash_log.h"

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

#include <gtest/gtest.h>

#include "app/folders.h"
#include "../support/scratch.h"

namespace kestavo {
namespace {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> records_of(const std::string& log) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t end; (end = log.find("\n----\n", start)) != std::string::npos; start = end + 6) {
        out.push_back(log.substr(start, end + 6 - start));
    }
    EXPECT_EQ(start, log.size()) << "text after the last record";
    return out;
}

// Runs `body` with the crash-log hook installed in front of a recorder, then
// puts the hook in force before back.
template <class F>
std::vector<std::string> with_crash_hook(F&& body) {
    std::vector<std::string> seen;
    const FaultHook original = install_fault_hook({});
    install_fault_hook(make_crash_log_hook([&seen](const Fault& f) { seen.push_back(f.message); }));
    body();
    install_fault_hook(original);
    return seen;
}

TEST(CrashLog, RecordLayout) {
    const Fault f{"groupe non vide\ndeuxième ligne", SourcePosition{"src/engine/cfr.cpp", 120, 9}};
    EXPECT_EQ(crash_record_text(f, "kestavo-analyse", "    0: frame"),
              "panic: thread 'kestavo-analyse' at src/engine/cfr.cpp:120:9:\ngroupe non vide\ndeuxième ligne\n"
              "  location: Location { file: \"src/engine/cfr.cpp\", line: 120, col: 9 }\n"
              "  backtrace:\n    0: frame\n----\n");
    EXPECT_EQ(crash_record_text(Fault{"", std::nullopt}, "main", "x"),
              "panic: thread 'main' (position inconnue):\n  location: aucune\n  backtrace:\nx\n----\n");
}

TEST(CrashLog, TwoFaultsAppendTwoRecordsAndReachTheEarlierHook) {
    ScratchDir home;
    HomeGuard guard(home.path());
    const auto seen = with_crash_hook([] {
        EXPECT_THROW(fault("1 enfant par action"), Fault);
        EXPECT_THROW(fault("ligne un\nligne deux\nligne trois"), Fault);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"1 enfant par action", "ligne un\nligne deux\nligne trois"}));

    const auto records = records_of(slurp(home.path() / "torvanel" / "crash.log"));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].rfind("panic: thread '", 0), 0u) << records[0];
    EXPECT_NE(records[0].find("crash_log_test.cpp:"), std::string::npos);
    EXPECT_NE(records[0].find(":\n1 enfant par action\n  location: Location { file: \""), std::string::npos)
        << records[0];
    EXPECT_NE(records[1].find(":\nligne un\nligne deux\nligne trois\n  location: "), std::string::npos)
        << records[1];
    for (const auto& r : records) {
        const std::size_t bt = r.find("\n  backtrace:\n");
        ASSERT_NE(bt, std::string::npos);
        // At least one frame between the heading and the closing line.
        EXPECT_LT(bt + 14, r.size() - 6) << r;
    }
}

TEST(CrashLog, TheRecordNamesTheFaultingThread) {
    ScratchDir home;
    HomeGuard guard(home.path());
    with_crash_hook([] {
        std::thread t([] {
            pthread_setname_np(pthread_self(), "kv-analyse");
            try {
                fault("dans un job");
            } catch (const Fault&) {
            }
        });
        t.join();
    });
    const auto records = records_of(slurp(home.path() / "torvanel" / "crash.log"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].rfind("panic: thread 'kv-analyse' at ", 0), 0u) << records[0];
}

TEST(CrashLog, AnUnwritableFolderStillRunsTheEarlierHook) {
    ScratchDir home;
    HomeGuard guard(home.path());
    // A file where the per-user folder should be: nothing can be created.
    put(home.path() / "torvanel", "x");
    auto seen = with_crash_hook([] { EXPECT_THROW(fault("perdu"), Fault); });
    EXPECT_EQ(seen, std::vector<std::string>{"perdu"});
    EXPECT_EQ(slurp(home.path() / "torvanel"), "x");

    // crash.log itself a folder: the record is lost, the fault goes on.
    std::filesystem::remove(home.path() / "torvanel");
    std::filesystem::create_directories(home.path() / "torvanel" / "crash.log");
    seen = with_crash_hook([] { EXPECT_THROW(fault("perdu aussi"), Fault); });
    EXPECT_EQ(seen, std::vector<std::string>{"perdu aussi"});
}

TEST(CrashLog, InstalledOnceInFrontOfThePreviousHook) {
    ScratchDir home;
    HomeGuard guard(home.path());
    int earlier = 0;
    const FaultHook original = install_fault_hook([&earlier](const Fault&) { ++earlier; });
    install_crash_log_hook();
    install_crash_log_hook();  // a second call must not chain a second writer
    EXPECT_THROW(fault("une fois"), Fault);
    install_fault_hook(original);
    EXPECT_EQ(earlier, 1);
    EXPECT_EQ(records_of(slurp(crash_log_path())).size(), 1u);
}

}  // namespace
}  // namespace kestavo
