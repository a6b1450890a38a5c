#include "ui/note/glass_backdrop.h"

#include "core/os/screen_capture.h"
#include "render/card/card_renderer.h"

#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

namespace pindrel {

namespace {

// The capture reads the X server or the Windows desktop. Windows of any other platform
// (a Wayland session, the offscreen one) are not on that screen, so what it would show
// there is unrelated to what lies behind the note.
bool capture_behind(int x, int y, int w, int h, const std::vector<std::uintptr_t>& own,
                    std::vector<std::uint8_t>& rgb) {
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("windows"))
        return false;
    return platform::capture_screen(x, y, w, h, own, rgb);
}

QImage rgb_image(const std::vector<std::uint8_t>& rgb, int w, int h) {
    QImage img(w, h, QImage::Format_RGB888);
    if (img.isNull())
        return {};
    const std::size_t row = static_cast<std::size_t>(w) * 3;
    for (int y = 0; y < h; ++y)
        std::memcpy(img.scanLine(y), rgb.data() + row * y, row);
    return img;
}

// The backdrop of `size` from a reading, or the gradient when there is none.
QImage backdrop_from(bool captured, const std::vector<std::uint8_t>& rgb, QSize got, QSize size,
                     const Palette& pal) {
    try {
        if (captured) {
            QImage shot = rgb_image(rgb, got.width(), got.height());
            if (!shot.isNull() && got != size)
                shot = shot.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QImage backdrop = backdrop_from_capture(shot);
            if (backdrop.size() == size)
                return backdrop;
        }
    } catch (...) {
        // Out of memory for the pixels, mostly: the gradient serves.
    }
    return fallback_backdrop(size.width(), size.height(), pal);
}

// What a reading showed, cheap to keep and to compare: the same print means the same
// pixels but for a chance of one in 2^64.
std::uint64_t print_of(bool captured, const std::vector<std::uint8_t>& rgb, QSize got) {
    if (!captured)
        return 0; // the gradient, which depends on nothing behind the note
    const std::string_view bytes(reinterpret_cast<const char*>(rgb.data()), rgb.size());
    const std::uint64_t size =
        static_cast<std::uint64_t>(got.width()) << 32 | static_cast<std::uint32_t>(got.height());
    return (std::hash<std::string_view>{}(bytes) ^ (size * 0x9E3779B97F4A7C15ull)) | 1;
}

} // namespace

GlassBackdrop::GlassBackdrop(OwnWindows own_windows) : _own_windows(std::move(own_windows)) {}

bool GlassBackdrop::_capture_behind(const Place& place, std::vector<std::uint8_t>& rgb,
                                    QSize& got) const {
    // The screen is read in its own pixels, which are window pixels only at ratio 1.
    const double dpr = place.dpr;
    const int nx = static_cast<int>(std::lround(place.at.x() * dpr));
    const int ny = static_cast<int>(std::lround(place.at.y() * dpr));
    const int nw = std::max(1, static_cast<int>(std::lround(place.size.width() * dpr)));
    const int nh = std::max(1, static_cast<int>(std::lround(place.size.height() * dpr)));
    const std::vector<std::uintptr_t> own = _own_windows();
    const bool ok =
        _capture ? _capture(nx, ny, nw, nh, own, rgb) : capture_behind(nx, ny, nw, nh, own, rgb);
    got = QSize(nw, nh);
    return ok && rgb.size() == static_cast<std::size_t>(nw) * nh * 3;
}

void GlassBackdrop::refresh(const Place& place, const Palette& pal) {
    std::vector<std::uint8_t> rgb;
    QSize got;
    bool captured = false;
    try {
        captured = _capture_behind(place, rgb, got);
    } catch (...) {
        captured = false;
    }
    const std::uint64_t print = print_of(captured, rgb, got);
    // Nothing changed behind the note: the blurred copy it has still shows it.
    if (!_backdrop.isNull() && _backdrop.size() == place.size && _backdrop_at == place.at &&
        print == _backdrop_print)
        return;
    _backdrop = backdrop_from(captured, rgb, got, place.size, pal);
    _backdrop_at = place.at;
    _backdrop_print = print;
    ++_backdrop_serial;
}

const QImage& GlassBackdrop::grab(const Place& place, const Palette& pal) {
    if (_backdrop.isNull() || _backdrop.size() != place.size || _backdrop_at != place.at)
        refresh(place, pal);
    return _backdrop;
}

} // namespace pindrel
