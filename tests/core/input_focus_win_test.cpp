/*
 * Gives the keyboard to real windows created on the test's own thread and reads the outcome back
 * with GetFocus, which sees only the calling thread's focus; a hidden window, a destroyed one or a
 * zero handle must leave it where it was.
 */
#include "core/os/input_focus.h"

#include <windows.h>

#include <gtest/gtest.h>

using namespace pindrel::platform;

namespace {

// Two shown top-level windows of one class, destroyed with the fixture.
struct TwoWindows {
    HWND first = nullptr, second = nullptr;
    TwoWindows() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PindrelFocusTest";
        // When both tests run in one process the second call fails because the class exists, and
        // the first registration goes on serving.
        RegisterClassW(&wc);
        first = make(wc, 40);
        second = make(wc, 220);
    }
    ~TwoWindows() {
        for (HWND w : {first, second})
            if (w)
                DestroyWindow(w);
    }
    static HWND make(const WNDCLASSW& wc, int x) {
        return CreateWindowExW(0, wc.lpszClassName, L"focus", WS_POPUP | WS_VISIBLE, x, 40, 120, 90,
                               nullptr, nullptr, wc.hInstance, nullptr);
    }
};

} // namespace

TEST(InputFocusWin, TheWindowGetsTheKeyboardFromAnotherOne) {
    TwoWindows w;
    ASSERT_NE(w.first, nullptr);
    ASSERT_NE(w.second, nullptr);
    // Ending on the first window also covers going back to one that had the focus before.
    for (HWND target : {w.first, w.second, w.first}) {
        force_keyboard_focus(reinterpret_cast<std::uintptr_t>(target));
        EXPECT_EQ(GetFocus(), target);
    }
}

TEST(InputFocusWin, HiddenAndGoneWindowsAreLeftAlone) {
    TwoWindows w;
    force_keyboard_focus(reinterpret_cast<std::uintptr_t>(w.first));
    ASSERT_EQ(GetFocus(), w.first);
    ShowWindow(w.second, SW_HIDE);
    force_keyboard_focus(reinterpret_cast<std::uintptr_t>(w.second));
    EXPECT_EQ(GetFocus(), w.first);
    HWND gone = w.second;
    DestroyWindow(w.second);
    // Keeps the destructor from destroying it again; `gone` still holds the stale handle value.
    w.second = nullptr;
    force_keyboard_focus(reinterpret_cast<std::uintptr_t>(gone));
    force_keyboard_focus(0);
    EXPECT_EQ(GetFocus(), w.first);
}
