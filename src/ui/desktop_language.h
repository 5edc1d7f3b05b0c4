// The desktop's language for what GTK shows in the native dialogs (its own
// labels, error boxes and questions), without the desktop's way of writing
// numbers: the program reads and writes every number with '.'.
#pragma once

namespace kestavo {

// Takes LC_MESSAGES and LC_CTYPE from the environment (LANG, LC_ALL and the
// category's own variable, as setlocale reads them); LC_NUMERIC and every
// other category stay "C". When the environment's character type is not
// UTF-8 (C, POSIX, a Latin-1 locale, one that is not installed), LC_CTYPE is
// "C.UTF-8": every text of the program is UTF-8, and window titles need a
// character type that holds them to reach window managers that read only
// WM_NAME.
//
// Only the first call does anything. setlocale must not run beside other
// threads: main calls this before it starts any, and a process that shows
// a dialog without it (a test) has it done when GTK starts.
void follow_desktop_language();

}  // namespace kestavo
