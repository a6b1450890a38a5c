#include "core/os/input_focus.h"

#include <windows.h>

namespace pindrel::platform {

void force_keyboard_focus(std::uintptr_t native) {
    const auto hwnd = reinterpret_cast<HWND>(native);
    if (native == 0 || !IsWindow(hwnd) || !IsWindowVisible(hwnd))
        return;
    // Windows lets only the thread that has the user's input take the foreground. Sharing
    // that thread's input state for the moment of the call lifts the lock, as a window
    // of the active application would have it.
    const DWORD self = GetCurrentThreadId();
    const HWND front = GetForegroundWindow();
    const DWORD front_thread = front != nullptr ? GetWindowThreadProcessId(front, nullptr) : 0;
    const bool shared =
        front_thread != 0 && front_thread != self && AttachThreadInput(self, front_thread, TRUE);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    if (shared)
        AttachThreadInput(self, front_thread, FALSE);
}

} // namespace pindrel::platform
