// The results panel and the export: one frame of the central panel drawing a
// River result with exploits (four matrices, a selected class) in a headless
// ImGui (argument: the window's height), and the whole export of that result
// (two PNG heat maps and the CSV table, each flushed and renamed into place)
// with the save dialog answered at once; then the export's parts.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include <cstdlib>
#include <filesystem>

#include "app/analysis_job.h"
#include "app/matrix_image.h"
#include "app/results_csv.h"
#include "app/results_export.h"
#include "ui/emoji.h"
#include "ui/fonts.h"
#include "ui/matrix_png.h"
#include "ui/png.h"
#include "ui/theme.h"
#include "views/results_panel.h"

namespace {

using namespace kestavo;

// The River spot of the analyses benchmark, with IP folding 20% too much.
AppState exploit_result() {
    AppState app;
    app.auto_solve = false;
    app.spot.oop = "55+,A2s+,K9s+,QTs+,JTs,T9s,98s,87s,A9o+,KTo+,QJo";
    app.spot.ip = "22+,A7s+,K9s+,Q9s+,J9s+,T8s+,97s+,86s+,76s,65s,ATo+,KJo+";
    app.spot.exp_ip_overfold = {true, 0.2};
    app.current_result = run_analysis_job(make_analysis_job(app.spot, nullptr));
    if (!app.current_result->has_value()) std::abort();
    app.selected_class = *parse_hand_class("AKs");
    return app;
}

struct HeadlessImGui {
    ImGuiContext* context = nullptr;
    explicit HeadlessImGui(float height) {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1600, height);
        io.DeltaTime = 1.0f / 60.0f;
        FontSetup setup;
        install_fonts(*io.Fonts, setup);
        install_theme(1.0f);
    }
    ~HeadlessImGui() { ImGui::DestroyContext(context); }
};

// The central panel below the two top bars.
void results_frame(AppState& app) {
    begin_ui_text_frame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 130));
    ImGui::SetNextWindowSize(ImVec2(1600, ImGui::GetIO().DisplaySize.y - 130));
    ImGui::Begin("##central_panel", nullptr, ImGuiWindowFlags_NoDecoration);
    show_central_scroll_area(app);
    ImGui::End();
    ImGui::Render();
}

// At the window's default size, 1600 x 900, and in one tall enough to show
// all four matrices and the class detail at once.
void BM_ResultsPanelFrameWithExploit(benchmark::State& state) {
    HeadlessImGui imgui(static_cast<float>(state.range(0)));
    AppState app = exploit_result();
    results_frame(app);
    for (auto _ : state) {
        results_frame(app);
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    }
    state.counters["vertices"] = ImGui::GetDrawData()->TotalVtxCount;
}
BENCHMARK(BM_ResultsPanelFrameWithExploit)->Arg(900)->Arg(3000)->Unit(benchmark::kMicrosecond);

std::filesystem::path scratch_folder() {
    const auto dir = std::filesystem::temp_directory_path() / "kestavo-bench-export";
    std::filesystem::create_directories(dir);
    return dir;
}

void BM_WholeExport(benchmark::State& state) {
    AppState app = exploit_result();
    const auto dir = scratch_folder();
    // Every round after the first replaces the files of the one before.
    FileDialogs dialogs;
    dialogs.choose_save_path = [&](const FileChoice&) { return std::optional(dir / "mon_spot.png"); };
    dialogs.confirm_replace = [](std::span<const std::filesystem::path>) { return true; };
    for (auto _ : state) {
        export_results(app, dialogs, render_matrix_png);
        if (!app.status_line.text || !app.status_line.text->starts_with("📷")) state.SkipWithError("export failed");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WholeExport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MatrixPixels(benchmark::State& state) {
    const AppState app = exploit_result();
    const StrategyMatrices& m = (*app.current_result)->baseline;
    for (auto _ : state) benchmark::DoNotOptimize(render_matrix_pixels(m, true, false, 100).rgb.data());
}
BENCHMARK(BM_MatrixPixels)->Unit(benchmark::kMicrosecond);

void BM_PngFile(benchmark::State& state) {
    const AppState app = exploit_result();
    const MatrixImage img = render_matrix_pixels((*app.current_result)->baseline, false, false, 100);
    const auto dir = scratch_folder();
    for (auto _ : state) {
        if (!write_png_rgb(dir / "m.png", img.width, img.height, img.rgb)) state.SkipWithError("write failed");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PngFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CsvText(benchmark::State& state) {
    const AppState app = exploit_result();
    for (auto _ : state) benchmark::DoNotOptimize(results_csv_text(**app.current_result).size());
}
BENCHMARK(BM_CsvText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
