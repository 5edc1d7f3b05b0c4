// Runs benchmark items in processes of their own, so that the peak memory
// measured for an item is that item's alone, and compares this build with a
// previous engine measured in the same run.
//
// A comparing program runs itself (and the previous engine's build of the
// same benchmark, given with --baseline) as `program --figures ID [extra]`:
// that child runs item ID once and ends its output with a line
// "figures v1 v2 ..."; the parent reads those numbers and the child's peak
// memory.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/number.h"
#include "core/text.h"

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

struct Measured {
    bool ok = false;
    std::vector<double> figures;  // the numbers of the child's "figures" line
    double peak_mb = 0;
    std::string output;  // everything else it printed
};

// Runs `program args...` (no shell) and collects what it printed and its
// peak memory.
inline Measured run_figures(const std::string& program, const std::vector<std::string>& args) {
    Measured m;
    int out[2];
    if (pipe(out) != 0) return m;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return m;
    }
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    m.peak_mb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    bool have = false;
    for (std::string_view line : split(text, U'\n')) {
        if (!line.starts_with("figures ")) {
            if (!line.empty()) m.output += std::string(line) + "\n";
            continue;
        }
        have = true;
        for (std::string_view word : split(line.substr(8), U' '))
            if (!word.empty()) m.figures.push_back(parse_f64(word).value_or(-1));
    }
    m.ok = have && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// The command line of a comparing benchmark:
//   [--baseline PROGRAM] [--runs N] [other --name value pairs] [ids]
struct Options {
    std::string baseline;
    int runs = 1;
    std::string ids;
    std::vector<std::string> passed;  // other options, handed to every child as they are
    std::string figures_of;           // --figures ID: run ID once, here
};

inline Options parse_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--baseline" && has_value) {
            o.baseline = argv[++i];
        } else if (a == "--runs" && has_value) {
            o.runs = std::max(1, static_cast<int>(parse_f64(argv[++i]).value_or(1)));
        } else if (a == "--figures" && has_value) {
            o.figures_of = argv[++i];
        } else if (a.starts_with("--") && has_value) {
            o.passed.emplace_back(a);
            o.passed.emplace_back(argv[++i]);
        } else {
            o.ids += a;
        }
    }
    return o;
}

inline std::string self_program() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

// For every chosen item: `runs` runs of this build and, with a baseline, as
// many of the previous engine, taken in turn; `show(tag, measured)` prints one
// run, `summary(mine, theirs)` the medians and their ratios.
template <class Items, class Show, class Summary>
int compare_items(const Items& items, const Options& o, Show&& show, Summary&& summary) {
    const std::string self = self_program();
    for (const auto& item : items) {
        if (!o.ids.empty() && o.ids.find(item.id) == std::string::npos) continue;
        fmt::print("({}) {}\n", item.id, item.title);
        std::fflush(stdout);
        std::vector<std::string> args = {"--figures", std::string(1, item.id)};
        args.insert(args.end(), o.passed.begin(), o.passed.end());
        std::vector<Measured> mine, theirs;
        for (int r = 0; r < o.runs; ++r) {
            mine.push_back(run_figures(self, args));
            show("this build     ", mine.back());
            if (o.baseline.empty()) continue;
            theirs.push_back(run_figures(o.baseline, args));
            show("previous engine", theirs.back());
        }
        summary(mine, theirs);
        std::fflush(stdout);
    }
    return 0;
}

// The median of figure k (or of the peak memory, k < 0) over the runs that
// succeeded.
inline double median_of(const std::vector<Measured>& runs, int k) {
    std::vector<double> v;
    for (const auto& m : runs)
        if (m.ok && (k < 0 || static_cast<std::size_t>(k) < m.figures.size()))
            v.push_back(k < 0 ? m.peak_mb : m.figures[k]);
    return median(v);
}

// The median of the ratios mine / theirs of figure k (peak memory: k < 0)
// run by run: each pair ran back to back, so a load that drifts over the
// whole session weighs less than on the medians of each side.
inline double median_pair_ratio(const std::vector<Measured>& mine, const std::vector<Measured>& theirs, int k) {
    std::vector<double> v;
    for (std::size_t r = 0; r < mine.size() && r < theirs.size(); ++r) {
        const Measured &a = mine[r], &b = theirs[r];
        if (!a.ok || !b.ok) continue;
        const double x = k < 0 ? a.peak_mb : (static_cast<std::size_t>(k) < a.figures.size() ? a.figures[k] : 0);
        const double y = k < 0 ? b.peak_mb : (static_cast<std::size_t>(k) < b.figures.size() ? b.figures[k] : 0);
        if (y > 0) v.push_back(x / y);
    }
    return median(v);
}

inline std::string ratio_text(double mine, double theirs) {
    return theirs > 0 ? fmt::format("{:.2f}x", mine / theirs) : std::string("-");
}

}  // namespace kestavo::bench
