#pragma once
// A shown window's own copy of its pixels (Qt's backing store, as large as the
// window) is needed only while it paints: at rest the display shows what was last put on
// the screen. Once a window has not painted for a moment, is not the one typed into and
// has no pointer over it, the copy goes; the next update or expose paints the window
// whole again into a new one.
#include <QObject>
#include <QTimer>

class QWidget;

namespace pindrel {

class RestingPixels : public QObject {
public:
    static constexpr int REST_MS = 150;

    // For the top-level `window`, which outlives it. Does nothing where the system keeps
    // the window's pixels itself.
    RestingPixels(QWidget& window, QObject* parent);

    // Whether the copy is given back now.
    bool released() const { return _released; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _rest();

    QWidget& _window;
    QTimer _timer;
    bool _released = false;
};

} // namespace pindrel
