// Runs each chosen item of a benchmark program in a child process of its own,
// so that the peak memory printed after it is that item's alone.
//
//   program          every item
//   program b d      only the items whose id is among the arguments
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <fmt/format.h>

namespace kestavo::bench {

// `run(item)` returns the child's exit code; `item.id` is one character.
template <class Items, class Run>
int run_each_isolated(const Items& items, int argc, char** argv, Run&& run) {
    std::string wanted;
    for (int i = 1; i < argc; ++i) wanted += argv[i];
    for (const auto& item : items) {
        if (!wanted.empty() && wanted.find(item.id) == std::string::npos) continue;
        std::fflush(stdout);  // or the child would print the parent's buffer again
        const pid_t pid = fork();
        if (pid == 0) _exit(run(item));
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        fmt::print("    peak memory {:.1f} MB{}\n", static_cast<double>(usage.ru_maxrss) / 1024.0,
                   WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  (FAILED)");
    }
    return 0;
}

}  // namespace kestavo::bench
