#pragma once
// Tells a self-drawn window when what it is drawn at changes: the window went to another
// screen, or its screen's scale changed. Qt gives a window that sits still no
// event for either (it would pick the new scale up only with its next hover).
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <functional>

class QScreen;
class QWidget;

namespace pindrel {

class ScaleWatch : public QObject {
public:
    // Watches the top-level `window`, whose native window must exist; `changed` runs from
    // the event loop once per burst of changes, after Qt has applied them and the
    // window is back at the size it had before the burst.
    ScaleWatch(QWidget& window, std::function<void()> changed, QObject* parent);

private:
    void watch(QScreen* screen);
    void start();
    void keep_size();

    QPointer<QWidget> _window;
    std::function<void()> _changed;
    QSize _before;
    QMetaObject::Connection _scale_link;
    QTimer _due;
};

} // namespace pindrel
