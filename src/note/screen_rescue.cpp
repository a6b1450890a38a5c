/*
 * Added or removed screens and changed geometries all start one timer, whose timeout compares the
 * window's rectangle with the screens' available areas and moves the window if a new position
 * comes back.
 */
#include "note/screen_rescue.h"

#include "note/pointer_geometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <vector>

namespace pindrel {

ScreenRescue::ScreenRescue(QWidget* window, int header_h, QObject* parent)
    : QObject(parent), _window(window), _header_h(header_h) {
    _settle.setSingleShot(true);
    // Zero still waits for the event loop, so signals arriving together restart the timer and lead
    // to one check.
    _settle.setInterval(0);
    connect(&_settle, &QTimer::timeout, this, &ScreenRescue::rescue);

    QGuiApplication* gui = qGuiApp;
    connect(gui, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        _settle.start();
    });
    connect(gui, &QGuiApplication::screenRemoved, this, [this](QScreen*) { _settle.start(); });
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

void ScreenRescue::watch(QScreen* screen) {
    // The screen is the sender, so these connections end with it and removal needs no disconnect.
    connect(screen, &QScreen::geometryChanged, this, [this](const QRect&) { _settle.start(); });
    connect(screen, &QScreen::availableGeometryChanged, this,
            [this](const QRect&) { _settle.start(); });
}

void ScreenRescue::rescue() {
    // The QPointer turns null when the window is destroyed first.
    if (!_window)
        return;
    std::vector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->availableGeometry());
    const QRect at(_window->pos(), _window->size());
    if (const auto back = rescued_position(at, screens, _header_h))
        _window->move(*back);
}

} // namespace pindrel
