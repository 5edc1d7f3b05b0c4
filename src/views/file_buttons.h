// The settings window's file row: save, load, and the scenario library; and
// the dialogs its flows open.
#pragma once

#include "app/spot_files.h"
#include "ui/file_dialog.h"

namespace kestavo {

struct FileButtonClicks {
    bool save = false;
    bool load = false;
    bool scenarios = false;
};

// "💾  Sauver", "📂  Charger", "📚  Scénarios" in one row.
FileButtonClicks show_file_buttons();

// The dialogs the save and load flows open: the native ones
// (native_file_dialogs), unless something else (a test) was put in their
// place.
FileDialogs& spot_file_dialogs();

}  // namespace kestavo
