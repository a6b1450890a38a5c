#include "core/os/screen_capture.h"

#include <windows.h>

#include <algorithm>

namespace pindrel::platform {

namespace {

// Releases the GDI objects of one capture in the reverse order of their creation.
struct ScreenDc {
    HDC dc = GetDC(nullptr);
    ~ScreenDc() {
        if (dc)
            ReleaseDC(nullptr, dc);
    }
};
struct MemoryDc {
    HDC dc;
    explicit MemoryDc(HDC like) : dc(CreateCompatibleDC(like)) {}
    ~MemoryDc() {
        if (dc)
            DeleteDC(dc);
    }
};
struct Bitmap {
    HBITMAP bitmap = nullptr;
    ~Bitmap() {
        if (bitmap)
            DeleteObject(bitmap);
    }
};

} // namespace

bool capture_screen(int x, int y, int w, int h, const std::vector<std::uintptr_t>& /*own_windows*/,
                    std::vector<std::uint8_t>& rgb) {
    // Every window of ours is layered, and a blit without CAPTUREBLT leaves layered
    // windows out by itself, so `own_windows` is not needed here.
    if (w <= 0 || h <= 0)
        return false;
    rgb.assign(static_cast<std::size_t>(w) * h * 3, 0);

    // The primary display spans (0, 0) to its size in screen coordinates.
    const int sw = GetSystemMetrics(SM_CXSCREEN);
    const int sh = GetSystemMetrics(SM_CYSCREEN);
    if (sw <= 0 || sh <= 0)
        return false;
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + w, sw), bottom = std::min(y + h, sh);
    if (left >= right || top >= bottom)
        return true; // wholly off the display: all black, which is what lies there
    const int cw = right - left, ch = bottom - top;

    ScreenDc screen;
    if (!screen.dc)
        return false;
    MemoryDc memory(screen.dc);
    if (!memory.dc)
        return false;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = cw;
    info.bmiHeader.biHeight = -ch; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Bitmap dib;
    dib.bitmap = CreateDIBSection(screen.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib.bitmap || !bits)
        return false;
    const HGDIOBJ previous = SelectObject(memory.dc, dib.bitmap);
    const bool copied = BitBlt(memory.dc, 0, 0, cw, ch, screen.dc, left, top, SRCCOPY) != 0;
    GdiFlush();
    SelectObject(memory.dc, previous);
    if (!copied)
        return false;

    const auto* src = static_cast<const std::uint8_t*>(bits); // B, G, R, unused
    for (int row = 0; row < ch; ++row) {
        const std::uint8_t* s = src + static_cast<std::size_t>(row) * cw * 4;
        std::uint8_t* d =
            rgb.data() + (static_cast<std::size_t>(top - y + row) * w + (left - x)) * 3;
        for (int col = 0; col < cw; ++col, s += 4, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return true;
}

} // namespace pindrel::platform
