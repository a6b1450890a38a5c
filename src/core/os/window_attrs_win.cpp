#include "core/os/window_attrs.h"

#include <windows.h>

namespace pindrel::platform {

bool set_window_above(std::uintptr_t native, bool above) {
    const auto hwnd = reinterpret_cast<HWND>(native);
    if (!IsWindow(hwnd))
        return false;
    return SetWindowPos(hwnd, above ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                        SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) != 0;
}

bool window_is_above(std::uintptr_t native) {
    const auto hwnd = reinterpret_cast<HWND>(native);
    if (!IsWindow(hwnd))
        return false;
    return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

void set_window_role(std::uintptr_t native, WindowRole) {
    const auto hwnd = reinterpret_cast<HWND>(native);
    if (!IsWindow(hwnd))
        return;
    // A tool window without the app-window style gets no taskbar button.
    const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    const LONG_PTR wanted = (ex | WS_EX_TOOLWINDOW) & ~static_cast<LONG_PTR>(WS_EX_APPWINDOW);
    if (wanted != ex) {
        SetWindowLongPtrW(hwnd, GWL_EXSTYLE, wanted);
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
}

} // namespace pindrel::platform
