#pragma once
// Keeps a note window within reach of the pointer: a window whose header band no screen
// lets the pointer grab (a monitor was unplugged, the resolution shrank) is moved back so
// that its whole header band is on the nearest screen again. Windows whose header can be
// grabbed stay put, and nothing here touches the stored record: that changes only when the
// user moves the note.
#include "core/store/json.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <vector>

class QScreen;

namespace pindrel {

// The available areas of the screens as they are now.
std::vector<QRect> available_screens();

// The window a note's record opens as on the screens as they are now.
QRect opening_window_rect(const Json& record, long long id);

class ScreenRescue : public QObject {
public:
    // Watches the screens for as long as it lives; `window` may go first.
    ScreenRescue(QWidget* window, int header_h, QObject* parent);

    // Moves the window back when no screen lets the pointer grab its header.
    void rescue();

private:
    void watch(QScreen* screen);

    QPointer<QWidget> _window;
    int _header_h;
    // Screens change in bursts (a removal moves windows, then geometries follow); one
    // look once the burst has been handled.
    QTimer _settle;
};

} // namespace pindrel
