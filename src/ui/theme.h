// The application's look.
#pragma once

namespace kestavo {

// Installs the interface's dark style on the current ImGui context, sized
// for `content_scale` pixels per point. The colours and spacings of the
// views' own look are set here.
void install_theme(float content_scale);

}  // namespace kestavo
