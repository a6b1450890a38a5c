#include "ui/note/resting_pixels.h"

#include "core/os/window_pixels.h"

#include <QBackingStore>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace pindrel {

RestingPixels::RestingPixels(QWidget& window, QObject* parent) : QObject(parent), _window(window) {
    if (!platform::window_redrawn_on_expose())
        return;
    _timer.setSingleShot(true);
    _timer.setInterval(REST_MS);
    connect(&_timer, &QTimer::timeout, this, &RestingPixels::_rest);
    _window.installEventFilter(this);
    if (QWindow* native = _window.windowHandle())
        native->installEventFilter(this);
}

bool RestingPixels::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::UpdateRequest:
        _released = false; // the paint that follows makes a new copy
        _timer.start();
        break;
    case QEvent::Leave:
    case QEvent::WindowDeactivate:
        _timer.start();
        break;
    case QEvent::Expose:
        // With no copy kept Qt would put an empty one on the screen: it paints
        // the window whole instead, since the copy's size no longer matches the window.
        if (_released && watched != &_window) {
            _released = false;
            _window.update();
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void RestingPixels::_rest() {
    QBackingStore* store = _window.backingStore();
    if (_released || !store || !_window.isVisible() || _window.isActiveWindow() ||
        _window.underMouse())
        return;
    // An empty size frees the pixels; any update paints everything again (the size no
    // longer matches) and makes a new copy of the window's size.
    store->resize(QSize(0, 0));
    _released = true;
}

} // namespace pindrel
