#pragma once
// Keyboard focus that the window manager cannot refuse, for the popup menu: it must get
// Escape even while another application is active. `native` is the window's native id.
#include <cstdint>

namespace pindrel::platform {

// Gives the keyboard focus to the window; does nothing where the system has no such call
// or the window is not shown yet.
void force_keyboard_focus(std::uintptr_t native);

} // namespace pindrel::platform
