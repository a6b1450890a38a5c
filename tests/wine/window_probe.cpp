// Run inside a Wine prefix beside the program: prints one line per visible top-level
// window of other processes, "x y w h topmost layered", as Windows itself sees them.
// With --hold it prints nothing and stays on the desktop until it is ended. With
// --hold-file FILE MARK it opens FILE sharing nothing (as an editor or a virus scanner may),
// creates MARK once it holds it, and lets go when MARK is removed.
#include <windows.h>

#include <cstdio>
#include <cstring>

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

int hold_file(const char* file, const char* mark) {
    const HANDLE held = CreateFileA(file, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return 2;
    const HANDLE marked = CreateFileA(mark, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (marked == INVALID_HANDLE_VALUE)
        return 3;
    CloseHandle(marked);
    while (GetFileAttributesA(mark) != INVALID_FILE_ATTRIBUTES)
        Sleep(10);
    CloseHandle(held);
    return 0;
}

int main(int argc, char** argv) {
    if (argc > 3 && std::strcmp(argv[1], "--hold-file") == 0)
        return hold_file(argv[2], argv[3]);
    if (argc > 1 && std::strcmp(argv[1], "--hold") == 0) {
        // A program on the desktop: Wine closes the desktop a second after the last one
        // ends, and the next program to start would boot it again.
        GetDesktopWindow();
        Sleep(INFINITE);
    }
    EnumWindows(print_window, 0);
    return 0;
}
