#pragma once
// Window attributes that the toolkit cannot change on a live window without re-creating
// it. `native` is the window's native id (X11 window, or HWND on Windows).
#include <cstdint>

namespace pindrel::platform {

// Always on top on or off; false when the system refused.
bool set_window_above(std::uintptr_t native, bool above);
// Whether the window currently has the always-on-top state (for tests and diagnostics).
bool window_is_above(std::uintptr_t native);

} // namespace pindrel::platform
