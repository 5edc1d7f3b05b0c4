// The ICM calculator's costs, each item in a child process of its own (so
// that "first in a run" really is the first, equity table included):
//
//   (a) heads-up Nash at 10 big blinds (10 / 10, blinds 0.5 / 1, payouts
//       50,30,20): the first solve of the process, then five more
//   (b) the same at the prefill's 10000-chip stacks (10000 big blinds)
//   (c) the ICM push chart of the prefilled calculator, on the calling thread
//       as the window does it
//   (d) one frame of the calculator with ten players and both Nash results
//       shown, drawn by ImGui without a window
//
//   bench_icm_calculator            every item
//   bench_icm_calculator a c        only those

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "isolated.h"

#include "app/app_state.h"
#include "app/icm_calculator.h"
#include "core/pool.h"
#include "engine/nash_headsup.h"
#include "ui/emoji.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include "views/icm_calculator.h"

namespace {

using namespace kestavo;
using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Item {
    char id;
    const char* title;
    int (*run)();
};

int headsup(double stack) {
    const std::vector<double> payouts = {50, 30, 20};
    auto t0 = Clock::now();
    const std::clock_t cpu0 = std::clock();
    const NashHeadsUpResult first = solve_nash_headsup(stack, stack, 0.5, 1.0, payouts);
    const double first_ms = ms_since(t0);
    // The processor time of all threads: what the table costs on a machine
    // whose cores are busy with other work.
    const double cpu_ms = static_cast<double>(std::clock() - cpu0) * 1000.0 / CLOCKS_PER_SEC;
    fmt::print("    first solve (equity table included): {:.1f} ms, {:.0f} ms of processor time, {} iterations{}\n",
               first_ms, cpu_ms, first.iterations, first.converged ? "" : ", not converged");
    std::vector<double> later;
    for (int i = 0; i < 5; ++i) {
        t0 = Clock::now();
        const NashHeadsUpResult r = solve_nash_headsup(stack, stack, 0.5, 1.0, payouts);
        later.push_back(ms_since(t0));
        if (r.iterations != first.iterations) return 1;
    }
    std::sort(later.begin(), later.end());
    fmt::print("    later solves: median {:.1f} ms, best {:.1f} ms, worst {:.1f} ms\n", later[2], later.front(),
               later.back());
    return 0;
}

int headsup_10bb() { return headsup(10); }
int headsup_prefill() { return headsup(10000); }

int push_chart() {
    AppState app;
    prefill_icm_inputs(app);
    std::vector<double> times;
    for (int i = 0; i < 10; ++i) {
        const auto t0 = Clock::now();
        compute_icm_push_chart(app);
        times.push_back(ms_since(t0));
    }
    std::sort(times.begin(), times.end());
    fmt::print("    {} (two players of 10000, the default call range)\n",
               push_chart_count_line(*app.icm_calc.push_chart));
    fmt::print("    generation: median {:.1f} ms, best {:.1f} ms, worst {:.1f} ms\n", times[5], times.front(),
               times.back());
    return 0;
}

int ten_player_frame() {
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1600, 4000);
    io.DeltaTime = 1.0f / 60.0f;
    FontSetup fonts;
    install_fonts(*io.Fonts, fonts);
    install_theme(1.0f);

    AppState app;
    prefill_icm_inputs(app);
    app.icm_calc.player_stacks = {"12000", "9000", "8000", "7500", "6000", "5000", "4500", "3000", "2500", "1500"};
    app.icm_calc.payouts = "50,30,20";
    // Every section drawn: a push chart and both results with nine callers.
    compute_icm_push_chart(app);
    NashHeadsUpResult hu;
    NashMultiwayResult mw;
    for (const HandClass& c : grid_classes()) {
        hu.sb_jam.emplace(c, true);
        hu.bb_call.emplace(c, false);
        mw.push_set.emplace(c, true);
    }
    hu.iterations = 400;
    hu.converged = true;
    for (std::size_t i = 1; i < 10; ++i) {
        mw.callers.push_back(i);
        mw.calling_sets.push_back(hu.bb_call);
    }
    mw.iterations = 8;
    app.nash_headsup_result = hu;
    app.nash_multiway_result = mw;

    auto frame = [&] {
        begin_ui_text_frame();
        ImGui::NewFrame();
        show_icm_calculator_window(app);
        // Tall enough for every section to be laid out and drawn.
        ImGui::SetWindowSize(ui_text(kIcmTitle), ImVec2(460, 3950));
        ImGui::Render();
    };
    for (int i = 0; i < 3; ++i) frame();
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        const auto t0 = Clock::now();
        frame();
        times.push_back(ms_since(t0));
    }
    std::sort(times.begin(), times.end());
    fmt::print("    one frame, every section and 13 charts drawn: median {:.2f} ms, best {:.2f} ms, worst {:.2f} ms\n",
               times[100], times.front(), times.back());
    ImGui::DestroyContext(ctx);
    return 0;
}

const Item kItems[] = {
    {'a', "Heads-up Nash, 10 big blinds", headsup_10bb},
    {'b', "Heads-up Nash, stacks of 10000 (blinds 0.5 / 1)", headsup_prefill},
    {'c', "ICM push chart on the UI thread", push_chart},
    {'d', "ICM calculator frame, 10 players", ten_player_frame},
};

}  // namespace

int main(int argc, char** argv) {
    return kestavo::bench::run_each_isolated(kItems, argc, argv, [](const Item& item) {
        fmt::print("({}) {}, threads {}\n", item.id, item.title, pool_thread_count());
        const int rc = item.run();
        std::fflush(stdout);  // the child ends with _exit
        return rc;
    });
}
