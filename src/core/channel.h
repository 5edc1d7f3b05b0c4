// One-shot channels and background jobs.
//
// A job is one thread that owns copies of its inputs and sends exactly one
// message. The UI thread polls the receiving end without blocking. Dropping the
// receiver abandons the job: a late message is discarded, and the job can see
// that it was abandoned and stop early.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "core/fault.h"

namespace kestavo {

namespace detail {
template <class T>
struct ChannelState {
    std::mutex m;
    std::optional<T> value;
    bool sent = false;
    bool sender_alive = true;
    bool receiver_alive = true;
};
}  // namespace detail

enum class RecvStatus { Empty, Value, Disconnected };

template <class T>
struct TryRecv {
    RecvStatus status = RecvStatus::Empty;
    std::optional<T> value;  // set when status is Value
};

template <class T>
class Sender {
public:
    explicit Sender(std::shared_ptr<detail::ChannelState<T>> s) : state_(std::move(s)) {}
    Sender(Sender&&) noexcept = default;
    Sender& operator=(Sender&& o) noexcept {
        if (this != &o) {
            release();
            state_ = std::move(o.state_);
        }
        return *this;
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    ~Sender() { release(); }

    // Sends the one message. False when the receiver is gone (the message is
    // dropped) or a message was already sent.
    bool send(T value) {
        if (!state_) return false;
        std::lock_guard lock(state_->m);
        if (state_->sent || !state_->receiver_alive) return false;
        state_->sent = true;
        state_->value.emplace(std::move(value));
        return true;
    }
    // True once the receiving end has been dropped: the job may stop.
    bool abandoned() const {
        if (!state_) return true;
        std::lock_guard lock(state_->m);
        return !state_->receiver_alive;
    }

private:
    void release() {
        if (!state_) return;
        std::lock_guard lock(state_->m);
        state_->sender_alive = false;
    }
    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
class Receiver {
public:
    explicit Receiver(std::shared_ptr<detail::ChannelState<T>> s) : state_(std::move(s)) {}
    Receiver(Receiver&&) noexcept = default;
    Receiver& operator=(Receiver&& o) noexcept {
        if (this != &o) {
            release();
            state_ = std::move(o.state_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { release(); }

    // Never blocks. A message that arrived is returned even when its sender
    // has already finished; after it, the channel reads Disconnected.
    TryRecv<T> try_recv() {
        TryRecv<T> r;
        if (!state_) {
            r.status = RecvStatus::Disconnected;
            return r;
        }
        std::lock_guard lock(state_->m);
        if (state_->value) {
            r.status = RecvStatus::Value;
            r.value = std::move(state_->value);
            state_->value.reset();
        } else {
            r.status = (state_->sender_alive && !state_->sent) ? RecvStatus::Empty
                                                               : RecvStatus::Disconnected;
        }
        return r;
    }

private:
    void release() {
        if (!state_) return;
        std::lock_guard lock(state_->m);
        state_->receiver_alive = false;
        state_->value.reset();
    }
    std::shared_ptr<detail::ChannelState<T>> state_;
};

template <class T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto state = std::make_shared<detail::ChannelState<T>>();
    return {Sender<T>(state), Receiver<T>(state)};
}

// Job threads still running in the process. Each job thread counts itself
// from before it starts until after its body, its captured inputs and its
// message are gone, so that once the count reaches zero no job touches the
// task pool, the cache or any other shared object again.
std::size_t running_job_threads();
// Waits until no job thread runs, at most `timeout`; true when none runs.
// Called at exit after every receiver was dropped, so that abandoned jobs
// stop at their next check before the process tears down what they use.
bool wait_for_job_threads(std::chrono::milliseconds timeout);

namespace detail {
void job_thread_started();
void job_thread_finished();
// Counts a job thread for its whole life, including a start that fails.
struct JobThreadCount {
    JobThreadCount() { job_thread_started(); }
    ~JobThreadCount() { job_thread_finished(); }
    JobThreadCount(const JobThreadCount&) = delete;
    JobThreadCount& operator=(const JobThreadCount&) = delete;
};
}  // namespace detail

// The text of whatever a job body threw: a fault's message, an exception's
// what(), or a generic text.
std::string describe_current_exception();

// Starts `body` on its own thread. body(const Sender<T>&) returns the message;
// it may call abandoned() on the sender to stop early. Whatever happens, the
// channel receives exactly one message: the body's result, or
// on_failure(description) when the body throws or faults, or
// on_no_thread(description) when the system refuses to start the thread
// (the message is then already waiting when spawn_job returns, and the
// caller's thread goes on as if the job had run). The failure callbacks must
// not throw.
template <class T, class Body, class OnFailure, class OnNoThread>
Receiver<T> spawn_job(Body body, OnFailure on_failure, OnNoThread on_no_thread) {
    auto state = std::make_shared<detail::ChannelState<T>>();
    Receiver<T> rx(state);
    auto count = std::make_shared<detail::JobThreadCount>();
    try {
        std::thread([count, tx = Sender<T>(state), body = std::move(body),
                     on_failure = std::move(on_failure)]() mutable {
            {
                // Moved in here so that the inputs and the sending end are
                // destroyed before the thread stops counting.
                auto own_body = std::move(body);
                auto own_failure = std::move(on_failure);
                Sender<T> own_tx = std::move(tx);
                std::optional<T> result;
                try {
                    result.emplace(own_body(static_cast<const Sender<T>&>(own_tx)));
                } catch (...) {
                    try {
                        result.emplace(own_failure(describe_current_exception()));
                    } catch (...) {
                    }
                }
                if (result) own_tx.send(std::move(*result));
            }
            count.reset();
        }).detach();
    } catch (...) {
        // The thread's copy of the sending end died with the refused thread,
        // unsent; this one delivers the failure in its place.
        try {
            Sender<T>(state).send(on_no_thread(describe_current_exception()));
        } catch (...) {
        }
    }
    return rx;
}

// The same, with on_failure also reporting a thread that could not start.
template <class T, class Body, class OnFailure>
Receiver<T> spawn_job(Body body, OnFailure on_failure) {
    auto on_no_thread = on_failure;
    return spawn_job<T>(std::move(body), std::move(on_failure), std::move(on_no_thread));
}

}  // namespace kestavo
