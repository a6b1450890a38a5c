#include "ui/menu/scale_watch.h"

#include <QBackingStore>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace pindrel {

ScaleWatch::ScaleWatch(QWidget& window, std::function<void()> changed, QObject* parent)
    : QObject(parent), _window(&window), _changed(std::move(changed)) {
    // A screen reports a new scale before Qt has worked out its new device pixel
    // ratio: the call waits for the event loop.
    _due.setSingleShot(true);
    _due.setInterval(0);
    connect(&_due, &QTimer::timeout, this, [this] {
        keep_size();
        _changed();
    });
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

void ScaleWatch::keep_size() {
    if (!_window)
        return;
    // Qt keeps a window's pixels at a new scale, so its size in window pixels would
    // change: the window keeps the size it had. On another screen the widget is told of the
    // new size; at a new scale of the same screen only the native window has it.
    if (_before.isValid() && _window->size() != _before)
        _window->resize(_before);
    else if (QWindow* handle = _window->windowHandle(); handle && handle->size() != _before)
        handle->resize(_before);
    // Qt gives a window's backing store the pixels of a new scale only where a
    // screen was scaled when the store was made; without this the window would show the
    // part of its new pixels that the old ones hold. Everything is painted anew in it.
    if (QBackingStore* store = _window->backingStore())
        store->resize(_window->size());
    _window->update();
}

} // namespace pindrel
