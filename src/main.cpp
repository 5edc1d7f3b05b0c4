#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/crash_log.h"
#include "app/folders.h"
#include "app/startup.h"
#include "core/channel.h"
#include "core/fault.h"
#include "ui/desktop_language.h"
#include "views/main_window.h"

int main() {
    // Before any thread or window: setlocale must not race anything. The
    // native dialogs then speak the desktop's language; numbers keep '.'.
    kestavo::follow_desktop_language();
    // Every fault is appended to crash.log in the per-user folder, then
    // reported on standard error by the hook installed before it.
    kestavo::install_fault_hook(kestavo::stderr_fault_hook);
    kestavo::install_crash_log_hook();
    // Before anything is written there: is the per-user folder the user's?
    kestavo::report_app_dir_refusal();
    // Leftovers of saves killed in an earlier run.
    kestavo::sweep_stale_temporaries_at_startup();
    const int rc = kestavo::run_event_loop(kestavo::kestavo_window_options(), kestavo::create_app);
    // The state and every job's receiver are gone with the loop: abandoned
    // jobs stop at their next check. Wait for them before the process tears
    // down the task pool and the cache they may still be using.
    if (!kestavo::wait_for_job_threads(std::chrono::seconds(30))) {
        // A job stuck past any reasonable wait: leave without running the
        // destructors it could still be relying on.
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    return rc;
}
