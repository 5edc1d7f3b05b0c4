// Saves spot files and cache files in a loop, as the program does, until it
// is killed. Started once with the per-user folder as its argument, it serves
// the test: for each run number read as a line on standard input it forks a
// child that saves in a loop, writes the child's process id as a line, waits
// for the child to end (the test kills it) and writes its wait status as a
// line. Forking from this single-threaded process costs far less than
// starting a program per kill. A child whose save fails ends with status 2.
#include <cstdio>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "../save_loop.h"
#include "app/text_file.h"
#include "core/number.h"

using namespace kestavo;
using namespace kestavo::save_loop;

namespace {

// Built once before any fork: a child only sets the version.
TurnRiversResult g_turn = turn_version(0);
FlopResult g_flop = flop_version(0);

[[noreturn]] void save_forever(const std::filesystem::path& app, std::uint64_t run) {
    SolveCache cache(app / "cache");
    const std::filesystem::path scenarios = app / "scenarios";
    // Each run starts at another place in the round of targets, so that every
    // target is written in some run however early the kills come.
    for (std::uint64_t i = run % 12;; ++i) {
        const std::uint64_t version = run * kVersionsPerRun + i;
        const auto spot = write_file_replacing(scenarios / spot_name(static_cast<int>(i % kSpotTargets)),
                                               format_spot_file(spot_version(version)));
        if (!spot) {
            std::fprintf(stderr, "spot save: %s\n", spot.error().c_str());
            ::_exit(2);
        }
        const std::uint64_t saves = cache.saves.load();
        if (i % 2 == 0) {
            set_version(g_turn, version);
            save_turn_rivers_result(cache, kTurnKeys[(i / 2) % 2], g_turn);
        } else {
            set_version(g_flop, version);
            save_flop_result(cache, kFlopKeys[(i / 2) % 2], g_flop);
        }
        if (cache.saves.load() != saves + 1) {
            std::fprintf(stderr, "cache save failed\n");
            ::_exit(2);
        }
    }
}

bool write_line(const std::string& line) {
    const std::string text = line + "\n";
    return ::write(STDOUT_FILENO, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool read_line(std::string& line) {
    line.clear();
    for (char c;;) {
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n <= 0) return false;
        if (c == '\n') return true;
        line.push_back(c);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 1;
    const std::filesystem::path app = argv[1];
    for (std::string line; read_line(line);) {
        const auto run = parse_u32(line);
        if (!run) return 1;
        const pid_t pid = ::fork();
        if (pid < 0) return 1;
        if (pid == 0) save_forever(app, *run);
        if (!write_line(fmt::format("{}", pid))) return 1;
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return 1;
        if (!write_line(fmt::format("{}", status))) return 1;
    }
    return 0;
}
