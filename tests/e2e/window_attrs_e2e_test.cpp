// Always-on-top on a live X11 window, with and without a window manager to ask.
// gtest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "core/os/window_attrs.h"
#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdlib>

using namespace pindrel;
using namespace pindrel::e2e;
using platform::set_window_above;
using platform::window_is_above;

namespace {

::Window make_window(Display* dpy, bool map) {
    const ::Window w =
        XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 10, 10, 100, 80, 0, 0, 0xFFFFFF);
    if (map)
        XMapWindow(dpy, w);
    XSync(dpy, False);
    return w;
}

std::vector<Atom> states_of(Display* dpy, ::Window w) {
    std::vector<Atom> out;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_STATE", False), 0, 64, False, XA_ATOM,
                           &type, &format, &items, &after, &data) == Success &&
        data != nullptr) {
        const auto* atoms = reinterpret_cast<const unsigned long*>(data);
        out.assign(atoms, atoms + items);
        XFree(data);
    }
    return out;
}

bool has(const std::vector<Atom>& atoms, Atom a) {
    return std::find(atoms.begin(), atoms.end(), a) != atoms.end();
}

::Window topmost_child(Display* dpy) {
    ::Window root = 0, parent = 0, top = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count);
    if (count > 0)
        top = children[count - 1];
    XFree(children);
    return top;
}

} // namespace

TEST(WindowAttrsX11, WithoutAManagerTheStateIsKeptAndTheWindowRaised) {
    XServer x(QSize(320, 240));
    ::setenv("DISPLAY", x.display().c_str(), 1);
    Display* dpy = x.connection();
    const Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
    const Atom skip_taskbar = XInternAtom(dpy, "_NET_WM_STATE_SKIP_TASKBAR", False);
    const Atom above = XInternAtom(dpy, "_NET_WM_STATE_ABOVE", False);

    // A note as Qt maps it: already with a state of its own that must survive.
    const ::Window note = make_window(dpy, true);
    XChangeProperty(dpy, note, state, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&skip_taskbar), 1);
    const ::Window other = make_window(dpy, true); // stacked over the note
    ASSERT_EQ(topmost_child(dpy), other);

    EXPECT_FALSE(window_is_above(note));
    for (bool on : {true, false, true, true, false}) {
        SCOPED_TRACE(on);
        ASSERT_TRUE(set_window_above(note, on));
        EXPECT_EQ(window_is_above(note), on);
        const auto states = states_of(dpy, note);
        EXPECT_TRUE(has(states, skip_taskbar));
        EXPECT_EQ(std::count(states.begin(), states.end(), above), on ? 1 : 0);
        EXPECT_EQ(topmost_child(dpy), note); // raised when set, left in place when cleared
    }

    // A window not shown yet only gets the state, for whoever maps it.
    const ::Window hidden = make_window(dpy, false);
    ASSERT_TRUE(set_window_above(hidden, true));
    EXPECT_TRUE(window_is_above(hidden));
    XWindowAttributes attrs;
    XGetWindowAttributes(dpy, hidden, &attrs);
    EXPECT_EQ(attrs.map_state, IsUnmapped);

    XDestroyWindow(dpy, note);
    XSync(dpy, False);
    EXPECT_FALSE(set_window_above(note, true));
    EXPECT_FALSE(window_is_above(note));
    EXPECT_FALSE(set_window_above(0, true));
}

TEST(WindowAttrsX11, AManagerIsAskedAndTheStateLeftToIt) {
    XServer x(QSize(320, 240));
    ::setenv("DISPLAY", x.display().c_str(), 1);
    Display* app = x.connection();
    const ::Window note = make_window(app, true);

    // A minimal window manager: the EWMH check window, and the root's redirection so
    // that requests to the root reach it.
    Display* wm = XOpenDisplay(x.display().c_str());
    ASSERT_NE(wm, nullptr);
    const ::Window root = DefaultRootWindow(wm);
    const Atom check = XInternAtom(wm, "_NET_SUPPORTING_WM_CHECK", False);
    const ::Window check_window = XCreateSimpleWindow(wm, root, 0, 0, 1, 1, 0, 0, 0);
    for (::Window w : {root, check_window})
        XChangeProperty(wm, w, check, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check_window), 1);
    XSelectInput(wm, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(wm, False);

    const Atom above = XInternAtom(wm, "_NET_WM_STATE_ABOVE", False);
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        ASSERT_TRUE(set_window_above(note, on));
        XEvent event{};
        ASSERT_TRUE(wait_until([&] { return XCheckTypedEvent(wm, ClientMessage, &event); }));
        EXPECT_EQ(event.xclient.window, note);
        EXPECT_EQ(event.xclient.message_type, XInternAtom(wm, "_NET_WM_STATE", False));
        EXPECT_EQ(event.xclient.data.l[0], on ? 1 : 0);
        EXPECT_EQ(static_cast<Atom>(event.xclient.data.l[1]), above);
        // The manager decides; nothing was written behind its back.
        EXPECT_FALSE(window_is_above(note));
    }
    XCloseDisplay(wm);
}

TEST(WindowAttrsX11, TheCallsFollowANewServer) {
    // The calls keep their connection between them; a server that went away, or another
    // display named, must not leave them talking to the old one.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        XServer x(QSize(320, 240));
        ::setenv("DISPLAY", x.display().c_str(), 1);
        const ::Window note = make_window(x.connection(), false);
        EXPECT_FALSE(window_is_above(note));
        ASSERT_TRUE(set_window_above(note, true));
        EXPECT_TRUE(window_is_above(note));
        EXPECT_TRUE(has(states_of(x.connection(), note),
                        XInternAtom(x.connection(), "_NET_WM_STATE_ABOVE", False)));
    }
}
