#pragma once
// Window attributes that Qt cannot change on a live window without re-creating
// it. `native` is the window's native id (X11 window, or HWND on Windows).
#include <cstdint>

namespace pindrel::platform {

// Always on top on or off; false when the system refused.
bool set_window_above(std::uintptr_t native, bool above);
// Whether the window currently has the always-on-top state (for tests and diagnostics).
bool window_is_above(std::uintptr_t native);

// What a window is to the window manager. Neither kind has a taskbar or pager entry.
enum class WindowRole { Note, PopupMenu };
// Keeps the window out of taskbars and pagers and, for a menu, types it as a popup menu.
// Call it before every show: a window manager forgets the states of a hidden window.
void set_window_role(std::uintptr_t native, WindowRole role);

} // namespace pindrel::platform
