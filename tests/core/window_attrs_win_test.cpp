/*
 * Drives the topmost setter and getter against a real Win32 window, then against a handle whose
 * window is already destroyed. The fixture owns the window, and the tests pass its handle on as an
 * integer id.
 */
#include "core/os/window_attrs.h"

#include <windows.h>

#include <gtest/gtest.h>

using namespace pindrel::platform;

namespace {

// A plain top-level window of its own class, destroyed with the fixture.
struct PlainWindow {
    HWND hwnd = nullptr;
    PlainWindow() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PindrelAttrsTest";
        // The class is never unregistered, so a second fixture in the same process fails here
        // harmlessly and creates its window from the first registration.
        RegisterClassW(&wc);
        hwnd = CreateWindowExW(0, wc.lpszClassName, L"attrs", WS_POPUP | WS_VISIBLE, 40, 40, 120,
                               90, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~PlainWindow() {
        if (hwnd)
            DestroyWindow(hwnd);
    }
    std::uintptr_t id() const { return reinterpret_cast<std::uintptr_t>(hwnd); }
};

} // namespace

TEST(WindowAttrsWin, TopmostFollowsEachChangeOnALiveWindow) {
    PlainWindow window;
    ASSERT_NE(window.hwnd, nullptr);
    EXPECT_FALSE(window_is_above(window.id()));
    // The window starts out not topmost, so each of the four values is a real change.
    for (bool above : {true, false, true, false}) {
        EXPECT_TRUE(set_window_above(window.id(), above));
        EXPECT_EQ(window_is_above(window.id()), above);
    }
    // Still the same window: the change never re-creates it.
    EXPECT_TRUE(IsWindow(window.hwnd));
}

TEST(WindowAttrsWin, AGoneWindowIsRefusedQuietly) {
    HWND gone;
    {
        // The inner scope destroys the window, leaving a non-zero but stale handle.
        PlainWindow window;
        gone = window.hwnd;
    }
    const auto id = reinterpret_cast<std::uintptr_t>(gone);
    EXPECT_FALSE(set_window_above(id, true));
    EXPECT_FALSE(window_is_above(id));
    EXPECT_FALSE(set_window_above(0, true));
}
