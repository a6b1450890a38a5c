/*
 * Compares what capture_screen returns with pixels whose colour is known. One test puts a window
 * of a fixed colour in the display's corner and reads it back; the others use rectangles that lie
 * partly or wholly off the display, or that have no area. Captures are packed rows of three bytes
 * per pixel, top row first, which the helpers index directly.
 */
#include "core/os/screen_capture.h"

#include <windows.h>

#include <gtest/gtest.h>

using namespace pindrel::platform;

namespace {

// Covers x0 to x1 and y0 to y1 with the end values left out, in capture coordinates; w is the
// width of the whole capture.
bool all_black(const std::vector<std::uint8_t>& rgb, int w, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c)
                if (rgb[(static_cast<std::size_t>(y) * w + x) * 3 + c] != 0)
                    return false;
    return true;
}

// A borderless window filled by its class brush, shown at (x, y).
struct FilledWindow {
    HWND hwnd = nullptr;
    const wchar_t* cls;
    HBRUSH brush;
    FilledWindow(const wchar_t* name, COLORREF colour, int x, int y, int w, int h, DWORD ex = 0)
        : cls(name), brush(CreateSolidBrush(colour)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = brush;
        wc.lpszClassName = cls;
        RegisterClassW(&wc);
        // Topmost keeps ordinary windows from covering the pixels to be read. The window starts
        // hidden until show() is called.
        hwnd = CreateWindowExW(ex | WS_EX_TOPMOST, cls, L"fill", WS_POPUP, x, y, w, h, nullptr,
                               nullptr, wc.hInstance, nullptr);
    }
    void show() {
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        UpdateWindow(hwnd);
    }
    ~FilledWindow() {
        // The window goes first, since a class cannot be unregistered while one of its windows
        // exists.
        DestroyWindow(hwnd);
        UnregisterClassW(cls, GetModuleHandleW(nullptr));
        DeleteObject(brush);
    }
};

// Keeps handling messages while it waits, so that the window can paint and the screen has time to
// show it.
void pump_messages(int ms) {
    const DWORD end = GetTickCount() + ms;
    while (GetTickCount() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(10);
    }
}

// Packs one pixel as 0xRRGGBB.
std::uint32_t pixel(const std::vector<std::uint8_t>& rgb, int w, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
    return (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
}

} // namespace

TEST(ScreenCaptureWin, ReadsTheScreenInPlaceAndInRgbOrder) {
    // A window at the display's corner, captured with a rectangle that starts off the
    // display: the off part is black, the rest shows the window's colour in R, G, B order.
    FilledWindow window(L"PindrelCaptureFill", RGB(200, 40, 90), 0, 0, 60, 50);
    ASSERT_NE(window.hwnd, nullptr);
    window.show();
    pump_messages(300);
    std::vector<std::uint8_t> rgb;
    // Capture pixel (10, 5) is screen pixel (0, 0). So (9, 29) lies one column left of the display
    // and (39, 4) one row above it, and both are black.
    ASSERT_TRUE(capture_screen(-10, -5, 40, 30, {}, rgb));
    EXPECT_EQ(pixel(rgb, 40, 0, 0), 0u);
    EXPECT_EQ(pixel(rgb, 40, 9, 29), 0u);
    EXPECT_EQ(pixel(rgb, 40, 39, 4), 0u);
    // 200, 40, 90 is C8, 28, 5A in hex; red and blue differ, so swapped channels would show.
    EXPECT_EQ(pixel(rgb, 40, 10, 5), 0xC8285Au);
    EXPECT_EQ(pixel(rgb, 40, 39, 29), 0xC8285Au);
}

TEST(ScreenCaptureWin, OffTheDisplayIsBlackAndTheSizeIsAlwaysWhole) {
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    ASSERT_GT(sw, 40);
    ASSERT_GT(sh, 40);
    struct Case {
        const char* name;
        int x, y, w, h;
        int black_x0, black_y0, black_x1, black_y1; // rectangle in capture coordinates
    };
    // At the right edge, for example, a 25 wide capture starting at sw - 10 has 10 columns on the
    // display, so columns 10 to 24 are black.
    const Case cases[] = {
        {"left and above", -30, -20, 50, 40, 0, 0, 30, 40},
        {"right edge", sw - 10, 5, 25, 10, 10, 0, 25, 10},
        {"below", 5, sh - 4, 12, 10, 0, 4, 12, 10},
        {"wholly outside", sw + 100, sh + 100, 17, 9, 0, 0, 17, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> rgb(7, 0xAB); // stale content must be replaced
        ASSERT_TRUE(capture_screen(c.x, c.y, c.w, c.h, {}, rgb));
        ASSERT_EQ(rgb.size(), static_cast<std::size_t>(c.w) * c.h * 3);
        EXPECT_TRUE(all_black(rgb, c.w, c.black_x0, c.black_y0, c.black_x1, c.black_y1));
    }
}

TEST(ScreenCaptureWin, AnEmptyRectangleIsNoCapture) {
    std::vector<std::uint8_t> rgb;
    // A zero width or a negative height is refused with false.
    EXPECT_FALSE(capture_screen(0, 0, 0, 10, {}, rgb));
    EXPECT_FALSE(capture_screen(0, 0, 10, -1, {}, rgb));
}
