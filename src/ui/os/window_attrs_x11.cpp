#include "core/os/window_attrs.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <string>
#include <vector>

// Always-on-top is the window manager's business under X11: a mapped window asks it with
// a _NET_WM_STATE message to the root. Without such a manager nobody would answer, so
// the state is then written and the window raised here, and the state stays readable.
//
// These calls go through a connection of their own, so that their errors stay out of
// Qt's event loop. It is opened at the first call and kept: opening one takes a dozen
// round trips to the server, and every note asks for its role as it opens.

namespace pindrel::platform {

namespace {

constexpr long NET_WM_STATE_REMOVE = 0;
constexpr long NET_WM_STATE_ADD = 1;
constexpr long SOURCE_APPLICATION = 1;

// The kept connection to the display that DISPLAY names. One whose server went away, or
// that was opened for another display, is replaced at the next call; the end of the
// server never ends the program from here (Qt does that for its own).
// It is left open at exit, for the system to close: a server already gone would only be
// reported on the way out.
class KeptDisplay {
public:
    Display* get() {
        const std::string wanted = XDisplayName(nullptr);
        if (_dpy != nullptr && !_lost && wanted == _name) {
            // A server that went away shows as the end of the stream, found by reading.
            XEventsQueued(_dpy, QueuedAfterReading);
            // Nothing is selected here; whatever came anyway has no reader.
            while (!_lost && XPending(_dpy) > 0) {
                XEvent event;
                XNextEvent(_dpy, &event);
            }
        }
        if (_dpy != nullptr && (_lost || wanted != _name))
            close();
        if (_dpy == nullptr) {
            _dpy = XOpenDisplay(nullptr);
            _name = wanted;
            if (_dpy != nullptr)
                XSetIOErrorExitHandler(_dpy, &KeptDisplay::on_lost, this);
        }
        return _dpy;
    }
    Display* current() const { return _dpy; }

private:
    static void on_lost(Display*, void* kept) { static_cast<KeptDisplay*>(kept)->_lost = true; }

    void close() {
        if (_dpy != nullptr)
            XCloseDisplay(_dpy);
        _dpy = nullptr;
        _lost = false;
    }

    Display* _dpy = nullptr;
    std::string _name;
    bool _lost = false;
};

// The kept connection for one call, whose X errors are counted instead of reported. Xlib
// ends the process on a lost connection unless the handler of such losses returns, so
// for the call's length that handler returns for the kept connection.
class Connection {
public:
    Connection() {
        // Before the kept connection is checked: that reading may meet a late error.
        _active = this;
        _prev = XSetErrorHandler(on_error);
        _prev_io = XSetIOErrorHandler(on_io_error);
        _dpy = kept().get();
    }
    ~Connection() {
        XSetIOErrorHandler(_prev_io);
        XSetErrorHandler(_prev);
        _active = nullptr;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* dpy() const { return _dpy; }
    // Sends what is queued and tells whether any request since the last call failed.
    bool synced_without_errors() {
        XSync(_dpy, False);
        const bool ok = _errors == 0;
        _errors = 0;
        return ok;
    }
    // Xlib keeps the answers: only the first look-up of a name asks the server.
    Atom atom(const char* name) const { return XInternAtom(_dpy, name, False); }

private:
    static KeptDisplay& kept() {
        static auto* display = new KeptDisplay;
        return *display;
    }

    static int on_error(Display* dpy, XErrorEvent* event) {
        if (_active != nullptr && dpy == kept().current()) {
            ++_active->_errors;
            return 0;
        }
        return _active != nullptr && _active->_prev ? _active->_prev(dpy, event) : 0;
    }
    static int on_io_error(Display* dpy) {
        if (_active != nullptr && dpy == kept().current())
            return 0; // the kept connection's own handler marks it lost
        return _active != nullptr && _active->_prev_io ? _active->_prev_io(dpy) : 0;
    }

    static inline Connection* _active = nullptr;
    Display* _dpy = nullptr;
    XErrorHandler _prev = nullptr;
    XIOErrorHandler _prev_io = nullptr;
    int _errors = 0;
};

std::vector<Atom> read_atoms(Connection& c, Window window, Atom property, Atom type) {
    std::vector<Atom> out;
    Atom actual = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(c.dpy(), window, property, 0, 1024, False, type, &actual, &format,
                           &items, &after, &data) == Success &&
        data != nullptr) {
        if (actual == type && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            out.assign(values, values + items);
        }
        XFree(data);
    }
    return out;
}

// An EWMH window manager leaves a check window on the root that names itself.
bool manager_running(Connection& c, Window root) {
    const Atom check = c.atom("_NET_SUPPORTING_WM_CHECK");
    const auto on_root = read_atoms(c, root, check, XA_WINDOW);
    if (on_root.size() != 1)
        return false;
    const auto on_child = read_atoms(c, on_root.front(), check, XA_WINDOW);
    return on_child.size() == 1 && on_child.front() == on_root.front();
}

} // namespace

bool set_window_above(std::uintptr_t native, bool above) {
    Connection c;
    if (c.dpy() == nullptr || native == 0)
        return false;
    const auto window = static_cast<Window>(native);
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(c.dpy(), window, &attrs))
        return false;
    const Window root = attrs.root;
    const Atom state = c.atom("_NET_WM_STATE");
    const Atom state_above = c.atom("_NET_WM_STATE_ABOVE");

    if (attrs.map_state != IsUnmapped && manager_running(c, root)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = state;
        event.xclient.format = 32;
        event.xclient.data.l[0] = above ? NET_WM_STATE_ADD : NET_WM_STATE_REMOVE;
        event.xclient.data.l[1] = static_cast<long>(state_above);
        event.xclient.data.l[3] = SOURCE_APPLICATION;
        XSendEvent(c.dpy(), root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        return c.synced_without_errors();
    }

    // No manager to ask, or a window not shown yet (a manager reads the state when it
    // maps it): the state is written directly, keeping every other state it holds.
    std::vector<Atom> states = read_atoms(c, window, state, XA_ATOM);
    states.erase(std::remove(states.begin(), states.end(), state_above), states.end());
    if (above)
        states.push_back(state_above);
    XChangeProperty(c.dpy(), window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()),
                    static_cast<int>(states.size()));
    // Taken out of the top, a window stays where it is, as it does on Windows.
    if (above && attrs.map_state != IsUnmapped)
        XRaiseWindow(c.dpy(), window);
    return c.synced_without_errors();
}

void set_window_role(std::uintptr_t native, WindowRole role) {
    Connection c;
    if (c.dpy() == nullptr || native == 0)
        return;
    const auto window = static_cast<Window>(native);
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(c.dpy(), window, &attrs))
        return;
    const Atom state = c.atom("_NET_WM_STATE");
    const Atom skip[] = {c.atom("_NET_WM_STATE_SKIP_TASKBAR"), c.atom("_NET_WM_STATE_SKIP_PAGER")};
    if (role == WindowRole::PopupMenu) {
        // Qt keeps a type written here ahead of its own when it sets the type again.
        const Atom type = c.atom("_NET_WM_WINDOW_TYPE_POPUP_MENU");
        XChangeProperty(c.dpy(), window, c.atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
    }
    if (attrs.map_state != IsUnmapped && manager_running(c, attrs.root)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = state;
        event.xclient.format = 32;
        event.xclient.data.l[0] = NET_WM_STATE_ADD;
        event.xclient.data.l[1] = static_cast<long>(skip[0]);
        event.xclient.data.l[2] = static_cast<long>(skip[1]);
        event.xclient.data.l[3] = SOURCE_APPLICATION;
        XSendEvent(c.dpy(), attrs.root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                   &event);
        c.synced_without_errors();
        return;
    }
    // Read by the manager when it maps the window; every other state is kept.
    std::vector<Atom> states = read_atoms(c, window, state, XA_ATOM);
    for (const Atom a : skip)
        if (std::find(states.begin(), states.end(), a) == states.end())
            states.push_back(a);
    XChangeProperty(c.dpy(), window, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()),
                    static_cast<int>(states.size()));
    c.synced_without_errors();
}

bool window_is_above(std::uintptr_t native) {
    Connection c;
    if (c.dpy() == nullptr || native == 0)
        return false;
    const auto states =
        read_atoms(c, static_cast<Window>(native), c.atom("_NET_WM_STATE"), XA_ATOM);
    return std::find(states.begin(), states.end(), c.atom("_NET_WM_STATE_ABOVE")) != states.end();
}

} // namespace pindrel::platform
