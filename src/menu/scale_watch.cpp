#include "menu/scale_watch.h"

#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace pindrel {

ScaleWatch::ScaleWatch(QWidget& window, std::function<void(QSize)> changed, QObject* parent)
    : QObject(parent), _window(&window), _changed(std::move(changed)) {
    // A screen reports a new scale before the toolkit has worked out its new device pixel
    // ratio: the call waits for the event loop.
    _due.setSingleShot(true);
    _due.setInterval(0);
    connect(&_due, &QTimer::timeout, this, [this] { _changed(_before); });
    QWindow* handle = window.windowHandle();
    if (!handle)
        return;
    connect(handle, &QWindow::screenChanged, this, [this](QScreen* screen) {
        watch(screen);
        start();
    });
    watch(handle->screen());
}

void ScaleWatch::watch(QScreen* screen) {
    disconnect(_scale_link);
    if (screen)
        _scale_link =
            connect(screen, &QScreen::logicalDotsPerInchChanged, this, [this] { start(); });
}

void ScaleWatch::start() {
    // The signals come before the window's new size in window pixels.
    if (!_due.isActive() && _window)
        _before = _window->size();
    _due.start();
}

} // namespace pindrel
