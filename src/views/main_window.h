// The program's window: what create_app sets up once, and update_frame, which
// draws the whole interface each frame through the application's frame.
#pragma once

#include <memory>

#include "app/app_state.h"
#include "ui/window.h"

namespace kestavo {

// Fonts, theme and the start state; the returned body draws every frame.
// The state lives as long as the body (the event loop), so dropping the body
// drops every job's receiver.
FrameBody create_app(CreationContext& creation);

// The interface's fonts and dark theme, for `content_scale` pixels per point.
void install_look(float content_scale);

// One frame of the interface for `app`.
void update_frame(AppState& app, FrameContext& ctx);

// The titles of the windows the frame draws.
inline constexpr std::string_view kSettingsTitle = "⚙  Réglages";
inline constexpr std::string_view kTournamentTitle = "🎲  Config tournoi";
inline constexpr std::string_view kTrainingTitle = "🎓  Entraînement";
inline constexpr std::string_view kSeatsTitle = "👥  Joueurs à la table";
inline constexpr std::string_view kLibraryTitle = "📚  Bibliothèque de scénarios";
inline constexpr std::string_view kScenarioNameTitle = "💾  Nom du scénario";
inline constexpr std::string_view kSequenceTitle = "📜  Séquence préflop";
inline constexpr std::string_view kHelpTitle = "❓  Aide — Kestavo";

}  // namespace kestavo
