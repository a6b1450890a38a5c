#pragma once
// A second start hands the right to come to the front to the program already running:
// Windows lets only the process the user just started raise a window, so the running
// program's notes list would otherwise only flash in the taskbar.

namespace pindrel::platform {

// Lets any process bring its window to the front once (Windows only; elsewhere, where
// the window manager decides, nothing). Called before the running program is asked.
void hand_over_foreground();

} // namespace pindrel::platform
