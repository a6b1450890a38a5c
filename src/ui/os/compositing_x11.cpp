#include "core/os/compositing.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <cstdlib>
#include <string>

namespace pindrel::platform {

// A connection of its own: Qt's event queue never sees the selection events, and
// the owner is read without disturbing it.
struct CompositorWatch::Watch {
    std::function<void()> changed;
    Display* dpy = nullptr;
    Atom selection = 0;
    bool blends = false;
    bool lost = false; // the server went away: Qt ends the program, not Xlib
    std::unique_ptr<QSocketNotifier> notifier;

    static void on_lost(Display*, void* watch) { static_cast<Watch*>(watch)->lost = true; }

    ~Watch() {
        notifier.reset();
        if (dpy)
            XCloseDisplay(dpy);
    }

    bool owned() const { return XGetSelectionOwner(dpy, selection) != 0; }

    void read_events() {
        // The owner is read after the events, and the round trip can queue more of them.
        do {
            while (!lost && XPending(dpy) > 0) {
                XEvent event;
                XNextEvent(dpy, &event);
            }
            const bool now = !lost && owned();
            if (lost) {
                if (notifier)
                    notifier->setEnabled(false);
                return;
            }
            if (now != blends) {
                blends = now;
                changed();
            }
        } while (XPending(dpy) > 0);
    }
};

CompositorWatch::CompositorWatch(std::function<void()> changed)
    : _watch(std::make_unique<Watch>()) {
    _watch->changed = std::move(changed);
    const QString platform = QGuiApplication::platformName();
    // A Wayland compositor always blends; other platforms but X11 (offscreen) never do.
    if (platform.startsWith(QLatin1String("wayland"))) {
        _watch->blends = true;
        return;
    }
    if (platform != QLatin1String("xcb"))
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* qt_display = x11 ? x11->display() : nullptr;
    const char* name = qt_display ? DisplayString(qt_display) : std::getenv("DISPLAY");
    _watch->dpy = XOpenDisplay(name);
    if (!_watch->dpy)
        return;
    Display* dpy = _watch->dpy;
    XSetIOErrorExitHandler(dpy, &Watch::on_lost, _watch.get());
    const int screen = qt_display ? DefaultScreen(qt_display) : DefaultScreen(dpy);
    const std::string atom = "_NET_WM_CM_S" + std::to_string(screen);
    _watch->selection = XInternAtom(dpy, atom.c_str(), False);
    int event_base = 0, error_base = 0;
    const bool follow = XFixesQueryExtension(dpy, &event_base, &error_base);
    if (follow)
        XFixesSelectSelectionInput(dpy, RootWindow(dpy, screen), _watch->selection,
                                   XFixesSetSelectionOwnerNotifyMask |
                                       XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    _watch->blends = _watch->owned();
    if (!follow)
        return;
    _watch->notifier =
        std::make_unique<QSocketNotifier>(ConnectionNumber(dpy), QSocketNotifier::Read);
    QObject::connect(_watch->notifier.get(), &QSocketNotifier::activated,
                     [watch = _watch.get()] { watch->read_events(); });
    // Events that arrived with the replies above are already in Xlib's queue.
    _watch->read_events();
}

CompositorWatch::~CompositorWatch() = default;

bool CompositorWatch::blends() const {
    return _watch->blends;
}

} // namespace pindrel::platform
