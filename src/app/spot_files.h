// Saving the spot to a spot file and loading one, around the native file
// dialogs. The dialogs are handed in (FileDialogs), so the whole flow runs
// the same with answers given by a test.
#pragma once

#include <filesystem>

#include "app/app_state.h"
#include "app/file_dialogs.h"

namespace kestavo {

FileChoice spot_save_choice();
FileChoice spot_open_choice();

// A name typed without an extension gets ".spot", so that the open dialog's
// filter shows the file later; any other name is kept.
std::filesystem::path with_spot_extension(const std::filesystem::path& chosen);

// "💾  Sauver": asks for a path, adds ".spot" to a bare name (asking before
// replacing an existing file of that final name), writes the spot file in one
// step (temporary file then rename, so a failed save leaves the old file
// whole) and says "✅ Sauvé : {}" or "❌ Erreur écriture : {}". Cancelled: no
// change, no status.
void save_spot_file(AppState& app, const FileDialogs& dialogs);

// "📂  Charger": asks for a file, reads it (a regular UTF-8 file of at most
// 1 MiB, so a device or a pipe answers at once), parses it and replaces the
// whole spot, "📂 Chargé : {}", then starts its analysis when the spot is
// valid. A read or parse failure sets "❌ Lecture impossible : {}" or "❌ Format
// invalide : {}" and keeps the spot. Cancelled: no change, no status.
void load_spot_file(AppState& app, const FileDialogs& dialogs);

}  // namespace kestavo
