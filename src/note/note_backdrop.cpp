// The glass backdrop: what lies on the screen behind a note, blurred and brightened, or
// the palette's gradient when the screen cannot be read.
#include "note/note_host.h"
#include "note/note_window.h"
#include "platform/screen_capture.h"

#include <QGuiApplication>
#include <QString>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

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

} // namespace

QPoint NoteWindow::_screen_origin() const {
    return win->mapToGlobal(QPoint(0, 0));
}

bool NoteWindow::_capture_behind(int w, int h, std::vector<std::uint8_t>& rgb, QSize& got) {
    // The screen is read in its own pixels, which are window pixels only at ratio 1.
    const double dpr = win->devicePixelRatioF();
    const QPoint at = _screen_origin();
    const int nx = static_cast<int>(std::lround(at.x() * dpr));
    const int ny = static_cast<int>(std::lround(at.y() * dpr));
    const int nw = std::max(1, static_cast<int>(std::lround(w * dpr)));
    const int nh = std::max(1, static_cast<int>(std::lround(h * dpr)));
    std::vector<std::uintptr_t> own = app.own_window_ids();
    own.push_back(static_cast<std::uintptr_t>(win->winId()));
    const bool ok =
        _capture ? _capture(nx, ny, nw, nh, own, rgb) : capture_behind(nx, ny, nw, nh, own, rgb);
    got = QSize(nw, nh);
    return ok && rgb.size() == static_cast<std::size_t>(nw) * nh * 3;
}

QImage NoteWindow::_backdrop_from(bool captured, const std::vector<std::uint8_t>& rgb, QSize got,
                                  int w, int h) const {
    try {
        if (captured) {
            QImage shot = rgb_image(rgb, got.width(), got.height());
            if (!shot.isNull() && got != QSize(w, h))
                shot = shot.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            QImage backdrop = backdrop_from_capture(shot);
            if (backdrop.size() == QSize(w, h))
                return backdrop;
        }
    } catch (...) {
        // Out of memory for the pixels, mostly: the gradient serves.
    }
    return fallback_backdrop(w, h, *pal);
}

namespace {

// What a capture showed, cheap to keep and to compare: the same print means the same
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

void NoteWindow::_take_backdrop(int w, int h) {
    std::vector<std::uint8_t> rgb;
    QSize got;
    bool captured = false;
    try {
        captured = _capture_behind(w, h, rgb, got);
    } catch (...) {
        captured = false;
    }
    const std::uint64_t print = print_of(captured, rgb, got);
    const QPoint at = _screen_origin();
    // Nothing changed behind the note: the blurred copy it has still shows it.
    if (!_backdrop.isNull() && _backdrop.size() == QSize(w, h) && _backdrop_at == at &&
        print == _backdrop_print)
        return;
    _backdrop = _backdrop_from(captured, rgb, got, w, h);
    _backdrop_at = at;
    _backdrop_print = print;
    ++_backdrop_serial;
}

const QImage& NoteWindow::_backdrop_for(int w, int h) {
    const QPoint at = _screen_origin();
    if (_backdrop.isNull() || _backdrop.size() != QSize(w, h) || _backdrop_at != at)
        _take_backdrop(w, h);
    return _backdrop;
}

void NoteWindow::_refresh_backdrop() {
    if (_pointer.dragging() || !_live || style->decor != Decor::glass)
        return;
    const QSize size = _clamped_size();
    // What lies behind may have changed since the last capture; when it has not, and
    // nothing else of the card has, the card on the screen stays.
    _take_backdrop(size.width(), size.height());
    _redraw(size.width(), size.height());
}

} // namespace pindrel
