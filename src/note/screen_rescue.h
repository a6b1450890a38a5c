#pragma once
// Keeps a note window within reach of the pointer: a window that lies wholly outside
// every screen (a monitor was unplugged, the resolution shrank) is moved back so that a
// piece of its header band is on a screen again. Partly visible windows stay put, and
// nothing here touches the stored record: that changes only when the user moves the note.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QScreen;

namespace pindrel {

class ScreenRescue : public QObject {
public:
    // Watches the screens for as long as it lives; `window` may go first.
    ScreenRescue(QWidget* window, int header_h, QObject* parent);

    // Moves the window back when no screen shows any of it.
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
