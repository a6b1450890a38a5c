// The glass backdrop: what lies on the screen behind a note, blurred and brightened, or
// the palette's gradient when the screen cannot be read.
#include "app/app.h"
#include "note/note_window.h"
#include "platform/screen_capture.h"

#include <QGuiApplication>
#include <QString>
#include <cmath>
#include <cstring>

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

QImage NoteWindow::_grab_backdrop(int w, int h) {
    try {
        // The screen is read in its own pixels, which are window pixels only at ratio 1.
        const double dpr = win->devicePixelRatioF();
        const QPoint at = _screen_origin();
        const int nx = static_cast<int>(std::lround(at.x() * dpr));
        const int ny = static_cast<int>(std::lround(at.y() * dpr));
        const int nw = std::max(1, static_cast<int>(std::lround(w * dpr)));
        const int nh = std::max(1, static_cast<int>(std::lround(h * dpr)));
        std::vector<std::uintptr_t> own = app.own_window_ids();
        own.push_back(static_cast<std::uintptr_t>(win->winId()));
        std::vector<std::uint8_t> rgb;
        const bool got = _capture ? _capture(nx, ny, nw, nh, own, rgb)
                                  : capture_behind(nx, ny, nw, nh, own, rgb);
        if (got && rgb.size() == static_cast<std::size_t>(nw) * nh * 3) {
            QImage shot = rgb_image(rgb, nw, nh);
            if (!shot.isNull() && (nw != w || nh != h))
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

const QImage& NoteWindow::_backdrop_for(int w, int h) {
    const QPoint at = _screen_origin();
    if (_backdrop.isNull() || _backdrop.size() != QSize(w, h) || _backdrop_at != at) {
        _backdrop = _grab_backdrop(w, h);
        _backdrop_at = at;
    }
    return _backdrop;
}

void NoteWindow::_refresh_backdrop() {
    if (_dragging || !_live || style->decor != "glass")
        return;
    const QSize size = _clamped_size();
    _backdrop = QImage(); // what lies behind may have changed since the last capture
    _redraw(size.width(), size.height());
}

} // namespace pindrel
