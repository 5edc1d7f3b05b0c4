// One window whose drawing passes 65,536 vertices, the most a draw list's
// 16-bit indices can address at once, drawn by the real renderer: a dozen
// push/fold class charts side by side, as the ICM calculator draws them.
#include <gtest/gtest.h>
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/class.h"
#include "real_app.h"
#include "ui/palette.h"
#include "ui/screenshot.h"
#include "ui/widgets.h"
#include "ui/window.h"
#include "views/icm_calculator.h"
#include "views/main_window.h"

namespace kestavo::testing {
namespace {

constexpr int kCharts = 12;
constexpr float kCellW = 26.0f, kCellH = 19.0f;

// Chart `k` jams a different pattern of classes, so that a chart drawn
// with another's vertices would show.
bool jams(int k, std::size_t row, std::size_t col) { return (row * 3 + col + static_cast<std::size_t>(k)) % 4 == 0; }

std::unordered_map<HandClass, bool> chart(int k) {
    std::unordered_map<HandClass, bool> c;
    for (std::size_t row = 0; row < kGridSize; ++row) {
        for (std::size_t col = 0; col < kGridSize; ++col) c[grid_class(row, col)] = jams(k, row, col);
    }
    return c;
}

TEST(RealWindowBigDrawing, OneWindowOfMoreThan70000VerticesDrawsEveryChart) {
    WindowOptions options = kestavo_window_options();
    options.maximized = false;
    options.width = 1600;
    options.height = 900;
    auto opened = Window::open(options);
    ASSERT_TRUE(opened) << debug_string(opened.error());
    Window& window = **opened;
    EXPECT_TRUE(ImGui::GetIO().BackendFlags & ImGuiBackendFlags_RendererHasVtxOffset);
    install_look(window.content_scale());

    std::vector<std::unordered_map<HandClass, bool>> charts;
    for (int k = 0; k < kCharts; ++k) charts.push_back(chart(k));
    std::vector<ImVec2> origins(kCharts);
    int vertices = 0;
    const auto body = [&](FrameContext&) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("##charts", nullptr, ImGuiWindowFlags_NoDecoration);
        for (int k = 0; k < kCharts; ++k) {
            if (k % 4 != 0) ImGui::SameLine(0.0f, px(16));
            ImGui::BeginGroup();
            origins[static_cast<std::size_t>(k)] = ImGui::GetCursorScreenPos();
            for (std::size_t row = 0; row < kGridSize; ++row) {
                show_push_chart_row(row, charts[static_cast<std::size_t>(k)], kCellW, kCellH);
            }
            ImGui::EndGroup();
        }
        vertices = ImGui::GetWindowDrawList()->VtxBuffer.Size;
        ImGui::End();
    };
    window.draw_frame(body);
    window.present();
    window.draw_frame(body);
    int fb_w = 0, fb_h = 0;
    glfwGetFramebufferSize(window.handle(), &fb_w, &fb_h);
    const RgbImage shot = read_back_buffer(static_cast<std::uint32_t>(fb_w), static_cast<std::uint32_t>(fb_h));
    window.present();
    ASSERT_TRUE(save_screenshot(shot, screenshot_file("big_drawing")).has_value());
    ASSERT_GT(vertices, 70000);

    // Every cell of every chart, the last ones included, has its colour:
    // read beside its class name, inside the cell.
    const float pitch_x = px(kCellW) + px(1), pitch_y = px(kCellH) + px(1);
    int wrong = 0;
    for (int k = 0; k < kCharts; ++k) {
        for (std::size_t row = 0; row < kGridSize; ++row) {
            for (std::size_t col = 0; col < kGridSize; ++col) {
                const ImVec2 o = origins[static_cast<std::size_t>(k)];
                const auto x = static_cast<std::uint32_t>(o.x + static_cast<float>(col) * pitch_x + px(3));
                const auto y = static_cast<std::uint32_t>(o.y + static_cast<float>(row) * pitch_y + px(kCellH) * 0.5f);
                const std::uint8_t* p = shot.pixel(x, y);
                const Rgba want = jams(k, row, col) ? UiPalette::good_green : UiPalette::bad_red;
                const bool ok = p[0] == want.r && p[1] == want.g && p[2] == want.b;
                if (!ok && ++wrong <= 5) {
                    ADD_FAILURE() << "chart " << k << " cell " << row << "," << col << ": " << int(p[0]) << ","
                                  << int(p[1]) << "," << int(p[2]);
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace kestavo::testing
