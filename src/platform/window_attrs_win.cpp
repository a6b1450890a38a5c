/*
 * Puts a window into or out of the topmost band and reads that state back, through Win32 calls on
 * its handle.
 */
#include "platform/window_attrs.h"

#include <windows.h>

namespace pindrel::platform {

bool set_window_above(std::uintptr_t native, bool above) {
    const auto hwnd = reinterpret_cast<HWND>(native);
    if (!IsWindow(hwnd))
        return false;
    // The zeros are ignored: the flags keep position, size and activation as they are.
    return SetWindowPos(hwnd, above ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) != 0;
}

bool window_is_above(std::uintptr_t native) {
    const auto hwnd = reinterpret_cast<HWND>(native);
    if (!IsWindow(hwnd))
        return false;
    return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

} // namespace pindrel::platform
