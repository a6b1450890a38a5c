// Run inside a Wine prefix beside the program: prints one line per visible top-level
// window of other processes, "x y w h topmost layered", as Windows itself sees them.
#include <windows.h>

#include <cstdio>

namespace {

BOOL CALLBACK print_window(HWND hwnd, LPARAM) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId() || !IsWindowVisible(hwnd))
        return TRUE;
    RECT r{};
    GetWindowRect(hwnd, &r);
    const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    std::printf("%ld %ld %ld %ld %d %d\n", r.left, r.top, r.right - r.left, r.bottom - r.top,
                (ex & WS_EX_TOPMOST) != 0 ? 1 : 0, (ex & WS_EX_LAYERED) != 0 ? 1 : 0);
    return TRUE;
}

} // namespace

int main() {
    EnumWindows(print_window, 0);
    return 0;
}
