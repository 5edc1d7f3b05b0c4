#include <imgui.h>

#include "app/crash_log.h"
#include "app/folders.h"
#include "core/fault.h"
#include "ui/fonts.h"
#include "ui/theme.h"
#include "ui/window.h"

int main() {
    // Every fault is appended to crash.log in the per-user folder, then
    // reported on standard error by the hook installed before it.
    kestavo::install_fault_hook(kestavo::stderr_fault_hook);
    kestavo::install_crash_log_hook();
    // Leftovers of saves killed in an earlier run.
    kestavo::sweep_stale_temporaries_at_startup();
    return kestavo::run_event_loop(kestavo::kestavo_window_options(), [](kestavo::CreationContext& creation) {
        kestavo::FontSetup fonts;
        fonts.content_scale = creation.content_scale;
        fonts.system_font = kestavo::choose_system_font(kestavo::read_whole_file);
        kestavo::install_fonts(*ImGui::GetIO().Fonts, fonts);
        kestavo::install_theme(creation.content_scale);
        return kestavo::FrameBody{};
    });
}
