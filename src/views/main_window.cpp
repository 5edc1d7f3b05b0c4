#include "views/main_window.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "app/frame.h"
#include "app/startup.h"
#include "ui/emoji.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include "ui/widgets.h"
#include "views/card_picker.h"
#include "views/header_bar.h"
#include "views/help_window.h"
#include "views/icm_calculator.h"
#include "views/preflop_sequence_window.h"
#include "views/range_builder.h"
#include "views/results_panel.h"
#include "views/scenario_library.h"
#include "views/seats_window.h"
#include "views/settings_window.h"
#include "views/spot_bar.h"
#include "views/tournament_config.h"
#include "views/training_window.h"

namespace kestavo {

namespace {

constexpr ImGuiWindowFlags kPanelFlags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                         ImGuiWindowFlags_NoFocusOnAppearing;

// The panels stack from the top of the window; each remembers where the
// previous one ended within the frame.
struct PanelLayout {
    float next_y = 0;
};

// A top panel as wide as the window, as tall as its contents, with its
// margins and fill and a separator line below it.
template <class Body>
void top_panel(const char* id, PanelLayout& layout, ImVec2 margin_x, ImVec2 margin_y, Rgba fill, Body&& body) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x, vp->Pos.y + layout.next_y));
    ImGui::SetNextWindowSizeConstraints(ImVec2(vp->Size.x, px(20)), ImVec2(vp->Size.x, FLT_MAX));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(px(margin_x.x), px(margin_y.x)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, im_vec4(fill));
    ImGui::Begin(id, nullptr, kPanelFlags | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    // The bottom margin may differ from the top one.
    body();
    ImGui::Dummy(ImVec2(0, std::max(0.0f, px(margin_y.y) - px(margin_y.x))));
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(pos.x, pos.y + size.y - 1), ImVec2(pos.x + size.x, pos.y + size.y - 1),
                                        ImGui::GetColorU32(ImGuiCol_Separator));
    layout.next_y += size.y;
    ImGui::End();
}

void central_panel(PanelLayout& layout, AppState& app) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(ImVec2(vp->Pos.x, vp->Pos.y + layout.next_y));
    ImGui::SetNextWindowSize(ImVec2(vp->Size.x, std::max(1.0f, vp->Size.y - layout.next_y)));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, px(8, 8));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, im_vec4(UiPalette::bar_fill));
    ImGui::Begin("##central_panel", nullptr, kPanelFlags);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(3);
    show_central_scroll_area(app);
    ImGui::End();
}

// Where a window first appears: the dialogs that take the user's whole
// attention in the middle, every time they open; the settings at the left
// and the tournament configuration at the right, below the two bars, and
// the other tools in the middle the first time.
enum class Placement { Centre, CentreEachTime, Left, Right, TopCentre };

struct WindowLook {
    std::string_view title;
    float width = 0;   // points; 0: the toolkit's
    float height = 0;  // points; 0: as tall as its contents
    bool resizable = true;
    bool collapsible = true;
    Placement placement = Placement::Centre;
};

// The toolkit floors a fitted size after this call: with a title bar of a
// fractional height (the body font is 13.5 points) that left the content half
// a pixel short and showed a scrollbar for nothing. Rounding up first keeps
// the whole content in view.
void round_up_fitted_height(ImGuiSizeCallbackData* data) { data->DesiredSize.y = std::ceil(data->DesiredSize.y); }

void place_next_window(const WindowLook& look) {
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    const float top = vp->Pos.y + px(130);
    switch (look.placement) {
        case Placement::Centre:
        case Placement::CentreEachTime:
            ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f),
                                    look.placement == Placement::Centre ? ImGuiCond_FirstUseEver : ImGuiCond_Appearing,
                                    ImVec2(0.5f, 0.5f));
            break;
        case Placement::Left:
            ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + px(16), top), ImGuiCond_FirstUseEver);
            break;
        case Placement::Right:
            ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x - px(16), top), ImGuiCond_FirstUseEver, ImVec2(1.0f, 0.0f));
            break;
        case Placement::TopCentre:
            // A window that grows downwards as it is used starts high.
            ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, top), ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.0f));
            break;
    }
}

// The height a window opens with, in pixels. One placed below the two bars
// opens no taller than the program window leaves under them, so that it
// does not cover the bars in a short program window.
float first_height(const WindowLook& look) {
    if (look.height <= 0 || look.placement == Placement::Centre || look.placement == Placement::CentreEachTime) {
        return px(look.height);
    }
    const float below_bars = ImGui::GetMainViewport()->Size.y - px(130) - px(16);
    return std::max(std::min(px(look.height), below_bars), px(200));
}

// Keeps a window that was shown in the last frame inside the program's
// window: in a small program window (or after it shrank) a window hanging
// past an edge would hide its lower buttons and its resize grip. Returns
// whether its height had to be cut to the program window's.
bool keep_on_screen(const char* name) {
    const ImGuiWindow* w = ImGui::FindWindowByName(name);
    if (w == nullptr || !w->WasActive) return false;
    const ImGuiViewport* vp = ImGui::GetMainViewport();
    const ImVec2 size(std::min(w->Size.x, vp->Size.x), std::min(w->Size.y, vp->Size.y));
    const ImVec2 pos(std::clamp(w->Pos.x, vp->Pos.x, vp->Pos.x + vp->Size.x - size.x),
                     std::clamp(w->Pos.y, vp->Pos.y, vp->Pos.y + vp->Size.y - size.y));
    if (pos.x != w->Pos.x || pos.y != w->Pos.y) ImGui::SetNextWindowPos(pos, ImGuiCond_Always);
    return w->Size.y >= vp->Size.y;
}

// A resizable window without a height follows its contents until the user
// takes one of its edges or corners; from then on it keeps the size the user
// gives it and its contents scroll. The mark lives in the window's own
// storage, for the rest of the run.
const ImGuiID kSizedByHandKey = ImHashStr("kestavo_sized_by_hand");

bool sized_by_hand(const char* name) {
    ImGuiWindow* w = ImGui::FindWindowByName(name);
    return w != nullptr && w->StateStorage.GetBool(kSizedByHandKey, false);
}

// Called inside the window, after its frame handled the pointer.
void note_hand_resize() {
    ImGuiWindow* w = ImGui::GetCurrentWindow();
    const ImGuiID active = ImGui::GetActiveID();
    if (active == 0) return;
    bool resizing = false;
    for (int corner = 0; corner < 4; ++corner) resizing |= active == ImGui::GetWindowResizeCornerID(w, corner);
    for (const ImGuiDir side : {ImGuiDir_Left, ImGuiDir_Right, ImGuiDir_Up, ImGuiDir_Down}) {
        resizing |= active == ImGui::GetWindowResizeBorderID(w, side);
    }
    if (resizing) w->StateStorage.SetBool(kSizedByHandKey, true);
}

// A floating window with a close button; returns the button's flag.
template <class Body>
bool floating_window(const WindowLook& look, Body&& body) {
    bool open = true;
    const char* name = ui_text(look.title);
    place_next_window(look);
    const bool cut = keep_on_screen(name);
    // Without a height the window follows its contents; a resizable one only
    // until the user sizes it.
    const bool fitted = look.height <= 0 && !(look.resizable && sized_by_hand(name));
    if (look.width > 0) ImGui::SetNextWindowSize(ImVec2(px(look.width), first_height(look)), ImGuiCond_FirstUseEver);
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoSavedSettings;
    if (!look.resizable) flags |= ImGuiWindowFlags_NoResize;
    if (!look.collapsible) flags |= ImGuiWindowFlags_NoCollapse;
    // A fitted size is rounded down to whole pixels under a title bar of a
    // fractional height, which would leave half a pixel short and show a
    // needless scrollbar; only a window cut to the program window's height
    // needs one.
    if (fitted) flags |= cut ? 0 : ImGuiWindowFlags_NoScrollbar;
    if (fitted && !look.resizable) flags |= ImGuiWindowFlags_AlwaysAutoResize;
    if (fitted && look.resizable) {
        // The toolkit's own fitting would hide the grips: the fitted height
        // is set as any other (zero, before the contents were ever measured,
        // fits them).
        ImGuiWindow* w = ImGui::FindWindowByName(name);
        const float width = look.width > 0 ? px(look.width) : w != nullptr ? w->Size.x : 0.0f;
        const float height = w != nullptr && w->WasActive ? ImGui::CalcWindowNextAutoFitSize(w).y : 0.0f;
        ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
    }
    const float max_height = ImGui::GetMainViewport()->Size.y;
    if (look.height <= 0 && look.width > 0) {
        ImGui::SetNextWindowSizeConstraints(ImVec2(px(look.width), 0),
                                            ImVec2(look.resizable ? FLT_MAX : px(look.width), max_height),
                                            round_up_fitted_height);
    } else {
        ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(FLT_MAX, max_height));
    }
    if (ImGui::Begin(name, &open, flags)) {
        if (look.height <= 0 && look.resizable) note_hand_resize();
        body();
    }
    ImGui::End();
    return open;
}

// The tournament window opens wide enough for its one-line summary in the
// interface's fonts, and as tall as the program's window leaves below the
// bars; its contents scroll.
constexpr float kTournamentWidth = 410;
constexpr float kTournamentHeight = 740;

std::string_view range_builder_title(std::uint8_t target) {
    return target == 0 ? "🎨  Constructeur visuel — Range OOP" : "🎨  Constructeur visuel — Range IP / adversaire";
}

Key to_key(ShortcutKey k) {
    switch (k) {
        case ShortcutKey::Enter: return Key::Enter;
        case ShortcutKey::Escape: return Key::Escape;
        case ShortcutKey::Digit1: return Key::Digit1;
        case ShortcutKey::Digit2: return Key::Digit2;
        case ShortcutKey::Digit3: return Key::Digit3;
    }
    return Key::Enter;
}

}  // namespace

void update_frame(AppState& app, FrameContext& ctx) {
    PanelLayout layout;
    FrameHost host;
    host.now = [] { return FrameClock::now(); };
    host.request_repaint_after = [&ctx](std::chrono::milliseconds ms) { ctx.request_repaint_after(ms); };
    host.keyboard_focused = [&ctx] { return ctx.keyboard_focused(); };
    host.consume_key = [&ctx](ShortcutKey k) { return ctx.consume_key(to_key(k)); };
    host.header_panel = [&layout](AppState& a) {
        top_panel("##header_panel", layout, ImVec2(16, 16), ImVec2(11, 11), UiPalette::header_fill,
                  [&] { show_header_panel(a); });
    };
    host.spot_bar_panel = [&layout](AppState& a) {
        top_panel("##spot_bar_panel", layout, ImVec2(14, 14), ImVec2(8, 8), UiPalette::bar_fill,
                  [&] { show_spot_bar_panel(a); });
    };
    host.central_panel = [&layout](AppState& a) { central_panel(layout, a); };

    host.settings_window = [](AppState& a) {
        return floating_window({kSettingsTitle, 390, 640, true, true, Placement::Left}, [&] {
            ImGui::BeginChild("##settings_scroll", ImVec2(0, 0), false);
            show_settings_window(a);
            ImGui::EndChild();
        });
    };
    host.tournament_window = [](AppState& a) {
        return floating_window({kTournamentTitle, kTournamentWidth, kTournamentHeight, true, true, Placement::Right},
                               [&] { show_tournament_config_window(a); });
    };
    host.card_picker_window = [](AppState& a, const PickerSetup& setup, PickerReport& report) {
        show_modal_backdrop();
        return floating_window({setup.title, 680, 0, false, false, Placement::CentreEachTime}, [&] { show_card_picker_window(a, setup, report); });
    };
    host.training_window = [](AppState& a, TrainingReport& report) {
        return floating_window({kTrainingTitle, 420, 0, true, false, Placement::TopCentre},
                               [&] { show_training_window(*a.training, report); });
    };
    host.icm_window = [&ctx](AppState& a) {
        // A chart generated after the body was drawn shows in the next frame.
        if (show_icm_calculator_window(a)) ctx.request_repaint_after(std::chrono::milliseconds(0));
    };
    host.seats_window = [](AppState& a, SeatsReport& report) {
        return floating_window({kSeatsTitle, 520, 0, false, false}, [&] { show_seats_window(a, report); });
    };
    host.range_builder_window = [](AppState& a, RangeBuilderReport& report) {
        show_modal_backdrop();
        return floating_window({range_builder_title(a.range_builder.target), 720, 0, false, false, Placement::CentreEachTime},
                               [&] { show_range_builder_window(a, report); });
    };
    host.scenario_library_window = [](AppState& a, LibraryReport& report) {
        return floating_window({kLibraryTitle, 720, 560, true, false}, [&] { show_scenario_library_window(a, report); });
    };
    host.scenario_name_window = [](AppState& a, ScenarioNameReport& report) {
        return floating_window({kScenarioNameTitle, 360, 0, false, false, Placement::CentreEachTime}, [&] { show_scenario_name_dialog(a, report); });
    };
    host.preflop_sequence_window = [](AppState& a, PreflopSequenceReport& report) {
        return floating_window({kSequenceTitle, 620, 0, false, true}, [&] { show_preflop_sequence_window(a, report); });
    };
    host.help_window = [](AppState& a, HelpReport& report) {
        return floating_window({kHelpTitle, 820, 540, true, false}, [&] { show_help_window(a, report); });
    };
    run_frame(app, host);
}

void install_look(float content_scale) {
    FontSetup fonts;
    fonts.content_scale = content_scale;
    fonts.system_font = choose_system_font(read_whole_file);
    install_fonts(*ImGui::GetIO().Fonts, fonts);
    install_theme(content_scale);
    // Every control can be reached without the mouse: arrows move between
    // them, Space presses, Ctrl+Tab goes from window to window. Enter and
    // Escape keep their meaning for the frame's shortcuts.
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
}

FrameBody create_app(CreationContext& creation) {
    install_look(creation.content_scale);
    auto app = std::make_shared<AppState>(make_app_state());
    return [app](FrameContext& ctx) { update_frame(*app, ctx); };
}

}  // namespace kestavo
