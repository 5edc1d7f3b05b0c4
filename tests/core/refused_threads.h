// Makes the system refuse every new thread for the life of the object: the
// default stack of new threads becomes larger than any address space, so
// pthread_create fails and std::thread throws std::system_error. Threads
// that already run are not touched.
#pragma once

#include <cstdint>
#include <system_error>
#include <thread>

#include <pthread.h>

namespace kestavo {

class RefusedThreads {
public:
    RefusedThreads() {
        saved_ = pthread_getattr_default_np(&old_) == 0;
        pthread_attr_t huge;
        pthread_attr_init(&huge);
        pthread_attr_setstacksize(&huge, SIZE_MAX / 2);
        pthread_setattr_default_np(&huge);
        pthread_attr_destroy(&huge);
    }
    ~RefusedThreads() {
        if (saved_) {
            pthread_setattr_default_np(&old_);
            pthread_attr_destroy(&old_);
        }
    }
    RefusedThreads(const RefusedThreads&) = delete;
    RefusedThreads& operator=(const RefusedThreads&) = delete;

    // Whether new threads really are refused here (a runtime that sets its
    // own stack size would still start them).
    static bool effective() {
        try {
            std::thread([] {}).join();
            return false;
        } catch (const std::system_error&) {
            return true;
        }
    }

private:
    pthread_attr_t old_{};
    bool saved_ = false;
};

}  // namespace kestavo
