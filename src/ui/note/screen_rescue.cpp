/*
 * Screen signals only restart a zero-interval timer; its timeout runs rescue(), which checks the
 * window's current rectangle against the screens' available areas and moves it if needed. A note's
 * opening rectangle is worked out from the same areas and minimum size, so opening and rescuing
 * share their limits.
 */
#include "ui/note/screen_rescue.h"

#include "render/card/note_placement.h"
#include "ui/note/note_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <vector>

namespace pindrel {

std::vector<QRect> available_screens() {
    std::vector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->availableGeometry());
    return screens;
}

QRect opening_window_rect(const Json& record, long long id) {
    return opening_rect(stored_rect(record, id, QSize(MIN_W, MIN_H)), available_screens(),
                        QSize(MIN_W, MIN_H), NoteWindow::HEADER_H);
}

ScreenRescue::ScreenRescue(QWidget* window, int header_h, QObject* parent)
    : QObject(parent), _window(window), _header_h(header_h) {
    _settle.setSingleShot(true);
    // Zero fires once the events already queued are handled; a start() before that restarts the
    // timer, so three signals in a row give one rescue().
    _settle.setInterval(0);
    connect(&_settle, &QTimer::timeout, this, &ScreenRescue::rescue);

    QGuiApplication* gui = qGuiApp;
    connect(gui, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        _settle.start();
    });
    connect(gui, &QGuiApplication::screenRemoved, this, [this](QScreen*) { _settle.start(); });
    // Screens already connected send no screenAdded, so they are watched from here.
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
}

void ScreenRescue::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this](const QRect&) { _settle.start(); });
    connect(screen, &QScreen::availableGeometryChanged, this,
            [this](const QRect&) { _settle.start(); });
}

void ScreenRescue::rescue() {
    // Null once the window is deleted, which can happen before a pending timeout.
    if (!_window)
        return;
    const QRect at(_window->pos(), _window->size());
    if (const auto back = rescued_rect(at, available_screens(), QSize(MIN_W, MIN_H), _header_h)) {
        // A smaller screen may take the window smaller; its record keeps the stored size.
        if (back->size() != at.size())
            _window->resize(back->size());
        _window->move(back->topLeft());
    }
}

} // namespace pindrel
