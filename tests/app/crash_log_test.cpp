#include "app/crash_log.h"

#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>

#include <pthread.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/folders.h"
#include "core/file.h"
#include "core/text.h"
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

int failing_folder_sync(int) {
    errno = EIO;
    return -1;
}

// A disk whose folders cannot be flushed fails after every save for as long
// as it lasts: the first failure tells the story, the rest would only grow
// the log.
TEST(CrashLog, AFolderFlushFailingAtEverySaveIsRecordedOncePerRun) {
    ScratchDir home, folder;
    HomeGuard guard(home.path());
    forget_recorded_troubles();
    const auto seen = with_crash_hook([&] {
        const FolderSync system_sync = replace_folder_sync(&failing_folder_sync);
        int saved = 0;
        for (int i = 0; i < 1000; ++i) {
            const auto path = folder.path() / fmt::format("spot{}.spot", i % 7);
            saved += write_file_replacing(path, fmt::format("pot = {}\n", i)).has_value();
        }
        EXPECT_EQ(saved, 1000);
        replace_folder_sync(system_sync);
        // A fault of another kind is still recorded.
        EXPECT_THROW(fault("autre chose"), Fault);
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], fmt::format("dossier non synchronisé après l'enregistrement de {} : Input/output error",
                                   (folder.path() / "spot0.spot").string()));
    EXPECT_EQ(seen[1], "autre chose");
    const auto records = records_of(slurp(crash_log_path()));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_NE(records[0].find(seen[0]), std::string::npos) << records[0];
    EXPECT_NE(records[1].find("\nautre chose\n"), std::string::npos) << records[1];
}

constexpr std::size_t kLogCap = 1'048'576;

// An old record as the log may hold it, numbered, of about a kilobyte
// unless its backtrace is given another length.
std::string old_record(int i, std::size_t backtrace = 900) {
    return fmt::format("panic: thread 'main' at src/ancien.cpp:{}:1:\nancien {:05}\n  location: aucune\n"
                       "  backtrace:\n{}\n----\n",
                       i, i, std::string(backtrace, 'b'));
}

// Old records filling the log to within `room` bytes of the cap.
std::vector<std::string> fill_log(std::size_t room) {
    std::vector<std::string> old;
    std::string log;
    for (int i = 0; log.size() + old_record(i).size() <= kLogCap - room; ++i) {
        old.push_back(old_record(i));
        log += old.back();
    }
    put(crash_log_path(), log);
    return old;
}

// The log holds the newest of `old` whole, from some record on, then the
// records whose messages are `newest`, and nothing else.
void expect_newest_kept(const std::string& log, const std::vector<std::string>& old,
                        const std::vector<std::string>& newest) {
    EXPECT_LE(log.size(), kLogCap);
    EXPECT_EQ(log.rfind("panic: ", 0), 0u) << log.substr(0, 200);
    const auto records = records_of(log);
    ASSERT_GE(records.size(), newest.size());
    const std::size_t kept = records.size() - newest.size();
    ASSERT_GT(kept, 0u);
    EXPECT_LT(kept, old.size());  // the oldest went
    for (std::size_t i = 0; i < kept; ++i) EXPECT_EQ(records[i], old[old.size() - kept + i]) << i;
    for (std::size_t i = 0; i < newest.size(); ++i)
        EXPECT_NE(records[kept + i].find(":\n" + newest[i] + "\n  location: "), std::string::npos) << records[kept + i];
    // Only as many old records went as made room.
    EXPECT_GT(log.size() + old[old.size() - kept - 1].size(), kLogCap);
}

TEST(CrashLog, TheLogKeepsItsNewestWholeRecordsWithinOneMebibyte) {
    ScratchDir home;
    HomeGuard guard(home.path());
    std::filesystem::create_directories(app_dir());
    const auto old = fill_log(500);
    const std::vector<std::string> newest = {"nouveau 1", "nouveau 2", "nouveau 3"};
    with_crash_hook([&] {
        for (const std::string& m : newest) EXPECT_THROW(fault(m), Fault);
    });
    expect_newest_kept(slurp(crash_log_path()), old, newest);
}

TEST(CrashLog, ARecordLargerThanTheCapIsCutToFit) {
    ScratchDir home;
    HomeGuard guard(home.path());
    std::filesystem::create_directories(app_dir());
    fill_log(5000);
    std::string huge;
    while (huge.size() < 2 * kLogCap) huge += "é😀x";
    with_crash_hook([&] { EXPECT_THROW(fault(huge), Fault); });
    const std::string log = slurp(crash_log_path());
    EXPECT_LE(log.size(), kLogCap);
    EXPECT_GT(log.size(), kLogCap - 8);
    EXPECT_TRUE(is_valid_utf8(log));
    const auto records = records_of(log);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(log.rfind("panic: thread '", 0), 0u) << log.substr(0, 200);
    EXPECT_NE(log.find(":\né😀xé😀x"), std::string::npos) << log.substr(0, 200);
}

// Old records of `total` bytes in all, the first of the usual size: the
// last one's backtrace takes up what is left.
std::vector<std::string> old_records_totalling(std::size_t total) {
    std::vector<std::string> old;
    std::size_t size = 0;
    int i = 0;
    for (; size + 2 * old_record(i).size() <= total; ++i) {
        old.push_back(old_record(i));
        size += old.back().size();
    }
    old.push_back(old_record(i, total - size - old_record(i, 0).size()));
    return old;
}

// Room is made by whole records, as few as make it, even when the new record
// lands exactly on the cap or exactly on the end of an old record.
TEST(CrashLog, AtTheExactBoundaryTheRecordsThatFitAreAllKept) {
    ScratchDir home;
    HomeGuard guard(home.path());
    std::filesystem::create_directories(app_dir());
    const std::size_t first = old_record(0).size();
    struct Case {
        const char* what;
        std::size_t over_the_cap;  // the old log and the new record together
        std::size_t dropped;
    };
    const Case cases[] = {
        {"exactly the cap", 0, 0},
        {"over by the first record exactly", first, 1},
        {"over by one byte more", first + 1, 2},
    };
    // The new record's size depends on its backtrace: the same fault from the
    // same call, once into an empty log to measure it, then once per case.
    std::string fresh;
    const auto fault_here = [] { EXPECT_THROW(fault("au bord du plafond"), Fault); };
    for (int pass = -1; pass < static_cast<int>(std::size(cases)); ++pass) {
        std::vector<std::string> old;
        if (pass >= 0) old = old_records_totalling(kLogCap + cases[pass].over_the_cap - fresh.size());
        std::string log;
        for (const std::string& r : old) log += r;
        put(crash_log_path(), log);
        with_crash_hook(fault_here);
        log = slurp(crash_log_path());
        if (pass < 0) {
            fresh = log;
            ASSERT_EQ(records_of(fresh).size(), 1u);
            continue;
        }
        const Case& c = cases[pass];
        SCOPED_TRACE(c.what);
        ASSERT_EQ(old[0].size(), first);
        const auto records = records_of(log);
        ASSERT_EQ(records.size(), old.size() - c.dropped + 1);
        for (std::size_t i = 0; i + 1 < records.size(); ++i) EXPECT_EQ(records[i], old[c.dropped + i]) << i;
        EXPECT_EQ(records.back(), fresh);
        EXPECT_LE(log.size(), kLogCap);
    }
}

// Faults come from any thread: with the log at its cap, every thread's
// records must survive the others' making room.
TEST(CrashLog, FaultsOnManyThreadsAtTheCapKeepEveryNewRecord) {
    ScratchDir home;
    HomeGuard guard(home.path());
    std::filesystem::create_directories(app_dir());
    const auto old = fill_log(100);
    constexpr int kThreads = 8, kFaults = 8;
    // The crash log's hook alone: the threads share nothing else.
    const FaultHook original = install_fault_hook(make_crash_log_hook({}));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int k = 0; k < kFaults; ++k) {
                try {
                    fault(fmt::format("fil {} faute {}", t, k));
                } catch (const Fault&) {
                }
            }
        });
    for (auto& th : threads) th.join();
    install_fault_hook(original);
    const std::string log = slurp(crash_log_path());
    EXPECT_LE(log.size(), kLogCap);
    EXPECT_EQ(log.rfind("panic: ", 0), 0u);
    const auto records = records_of(log);
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kFaults; ++k) {
            const std::string message = fmt::format(":\nfil {} faute {}\n", t, k);
            int found = 0;
            for (const auto& r : records) found += r.find(message) != std::string::npos;
            EXPECT_EQ(found, 1) << message;
        }
    // What is left of the old records is their newest, whole.
    const std::size_t kept = records.size() - kThreads * kFaults;
    for (std::size_t i = 0; i < kept; ++i) EXPECT_EQ(records[i], old[old.size() - kept + i]) << i;
}

}  // namespace
}  // namespace kestavo
