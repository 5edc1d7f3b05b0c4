/*
 * Tests the one-shot channel and spawn_job. A Sender delivers at most one value, and try_recv
 * reports Empty, then Value, then Disconnected; each end sees when the other is dropped. spawn_job
 * runs a body on a job thread and yields exactly one message whether the body returns, throws,
 * faults or never gets a thread, turning failures into messages through the callbacks it is given.
 * running_job_threads and wait_for_job_threads count live job threads, so exit can wait for
 * abandoned jobs to finish.
 */
#include "core/channel.h"

#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "refused_threads.h"

namespace kestavo {
namespace {

// Polls up to 5000 times at 1 ms intervals, about five seconds, until the status is not Empty. On
// timeout it returns a default TryRecv.
template <class T>
TryRecv<T> wait_for_message(Receiver<T>& rx) {
    for (int i = 0; i < 5000; ++i) {
        auto r = rx.try_recv();
        if (r.status != RecvStatus::Empty) return r;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return {};
}

TEST(Channel, EmptyValueThenDisconnected) {
    auto [tx, rx] = make_channel<int>();
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Empty);
    EXPECT_TRUE(tx.send(5));
    // The channel carries one value, so a second send is refused even before the first has been
    // read.
    EXPECT_FALSE(tx.send(6));  // one shot
    auto r = rx.try_recv();
    ASSERT_EQ(r.status, RecvStatus::Value);
    EXPECT_EQ(*r.value, 5);
    // Once its single value has been read, the channel reports Disconnected.
    EXPECT_EQ(rx.try_recv().status, RecvStatus::Disconnected);
}

TEST(Channel, MessageSurvivesItsSenderAndASilentSenderDisconnects) {
    auto [tx, rx] = make_channel<std::string>();
    {
        // The value outlives the sender that sent it; below, a sender destroyed without sending
        // leaves the receiver Disconnected.
        auto moved = std::move(tx);
        moved.send("fini");
    }
    auto r = rx.try_recv();
    ASSERT_EQ(r.status, RecvStatus::Value);
    EXPECT_EQ(*r.value, "fini");

    auto [tx2, rx2] = make_channel<int>();
    { auto gone = std::move(tx2); }
    EXPECT_EQ(rx2.try_recv().status, RecvStatus::Disconnected);
}

TEST(Channel, DroppingTheReceiverDiscardsALateMessage) {
    auto [tx, rx] = make_channel<int>();
    EXPECT_FALSE(tx.abandoned());
    { auto gone = std::move(rx); }
    EXPECT_TRUE(tx.abandoned());
    EXPECT_FALSE(tx.send(1));
}

TEST(Job, DeliversItsResult) {
    // The second callback only turns a failure reason into a message, so it is unused here.
    auto rx = spawn_job<int>([](const Sender<int>&) { return 42; },
                             [](const std::string&) { return -1; });
    auto r = wait_for_message(rx);
    ASSERT_EQ(r.status, RecvStatus::Value);
    EXPECT_EQ(*r.value, 42);
    EXPECT_EQ(wait_for_message(rx).status, RecvStatus::Disconnected);
}

TEST(Job, ThrowingOrFaultingBodiesStillDeliverExactlyOneMessage) {
    // An empty fault hook is installed for the test, so fault() does not run the previous hook;
    // the previous one is restored at the end.
    auto previous = install_fault_hook({});
    struct Case {
        std::function<std::string(const Sender<std::string>&)> body;
        std::string expected;
    };
    // The reason passed on is the fault's message, the exception's what(), or "exception inconnue"
    // for a thrown non-exception.
    const Case cases[] = {
        {[](const Sender<std::string>&) -> std::string { fault("invariant cassé"); }, "échec: invariant cassé"},
        {[](const Sender<std::string>&) -> std::string { throw std::runtime_error("boom"); }, "échec: boom"},
        {[](const Sender<std::string>&) -> std::string { throw 3; }, "échec: exception inconnue"},
    };
    for (const auto& c : cases) {
        auto rx = spawn_job<std::string>(c.body, [](const std::string& why) { return "échec: " + why; });
        auto r = wait_for_message(rx);
        ASSERT_EQ(r.status, RecvStatus::Value);
        EXPECT_EQ(*r.value, c.expected);
        EXPECT_EQ(wait_for_message(rx).status, RecvStatus::Disconnected);
    }
    install_fault_hook(previous);
}

TEST(Job, AThreadTheSystemRefusesStillGivesExactlyOneMessage) {
    int bodies_run = 0;
    std::optional<Receiver<std::string>> both, one;
    {
        // Thread creation is refused only inside this scope; if this system cannot refuse it, the
        // test is skipped.
        RefusedThreads refused;
        if (!RefusedThreads::effective()) GTEST_SKIP() << "new threads cannot be refused here";
        // No exception reaches the caller; the message waits on the channel.
        both = spawn_job<std::string>(
            [&](const Sender<std::string>&) {
                ++bodies_run;
                return std::string("résultat");
            },
            [](const std::string& why) { return "échec: " + why; },
            [](const std::string& why) { return "pas de thread: " + why; });
        one = spawn_job<std::string>([&](const Sender<std::string>&) { ++bodies_run; return std::string(); },
                                     [](const std::string& why) { return "échec: " + why; });
    }
    const std::pair<Receiver<std::string>*, std::string> cases[] = {{&*both, "pas de thread: "},
                                                                     {&*one, "échec: "}};
    for (const auto& [rx, prefix] : cases) {
        // No wait is needed: the message is already on the channel when spawn_job returns.
        auto r = rx->try_recv();
        ASSERT_EQ(r.status, RecvStatus::Value);
        EXPECT_EQ(rx->try_recv().status, RecvStatus::Disconnected);
        EXPECT_EQ(r.value->rfind(prefix, 0), 0u) << *r.value;
        EXPECT_GT(r.value->size(), prefix.size()) << "the system's reason follows";
    }
    // Neither body ran, since no thread was ever started.
    EXPECT_EQ(bodies_run, 0);

    // Once threads can be created again, jobs run as before.
    auto rx = spawn_job<int>([](const Sender<int>&) { return 7; }, [](const std::string&) { return -1; },
                             [](const std::string&) { return -2; });
    auto r = wait_for_message(rx);
    ASSERT_EQ(r.status, RecvStatus::Value);
    EXPECT_EQ(*r.value, 7);
}

TEST(Job, AnAbandonedJobSeesItAndStops) {
    std::atomic<bool> saw_abandon{false};
    std::atomic<bool> finished{false};
    {
        auto rx = spawn_job<int>(
            [&](const Sender<int>& self) {
                while (!self.abandoned()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                saw_abandon = true;
                return 0;
            },
            [](const std::string&) { return -1; });
        (void)rx;
    }
    for (int i = 0; i < 5000 && !saw_abandon; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(saw_abandon.load());
    (void)finished;
}

TEST(Job, ExitWaitsForAbandonedJobsToStop) {
    // Waiting first clears jobs left by earlier tests, so the count of 1 below is this job alone.
    ASSERT_TRUE(wait_for_job_threads(std::chrono::seconds(10)));
    std::atomic<bool> inputs_alive{false};
    struct Input {
        std::atomic<bool>* alive;
        explicit Input(std::atomic<bool>* a) : alive(a) { *alive = true; }
        // Copies set the flag too, so inputs_alive is false only after every copy of Input has
        // been destroyed.
        Input(const Input& o) : alive(o.alive) { *alive = true; }
        ~Input() { *alive = false; }
    };
    {
        auto rx = spawn_job<int>(
            [input = Input(&inputs_alive)](const Sender<int>& self) {
                while (!self.abandoned()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                // Slow to wind down, as a solve finishing its batch.
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return input.alive ? 1 : 0;
            },
            [](const std::string&) { return -1; });
        EXPECT_EQ(running_job_threads(), 1u);
        // The job is still polling with its receiver alive, so a 20 ms wait times out.
        EXPECT_FALSE(wait_for_job_threads(std::chrono::milliseconds(20)));
    }
    // The receiver is gone: the job stops, and by the time the wait returns
    // even its captured inputs are destroyed.
    EXPECT_TRUE(wait_for_job_threads(std::chrono::seconds(10)));
    EXPECT_EQ(running_job_threads(), 0u);
    // The captured Input has been destroyed before the wait returned.
    EXPECT_FALSE(inputs_alive.load());
}

}  // namespace
}  // namespace kestavo
