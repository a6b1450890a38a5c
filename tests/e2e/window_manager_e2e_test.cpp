// The program under a real window manager (openbox): notes and the menu ask to be left
// out of taskbars and pagers, the menu is typed as a popup menu, and a pinned note stays
// above a raised terminal while an unpinned one goes below it.
// gtest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>

namespace pindrel::e2e {
namespace {

const QRect PINNED(100, 100, 340, 380);
const QRect UNPINNED(600, 100, 340, 380);

Json note_record(int id, const QRect& r, bool pinned) {
    Json note = paper_note(id, "note " + std::to_string(id), r);
    note["pinned"] = pinned;
    return note;
}

std::vector<unsigned long> property(Display* dpy, ::Window w, const char* name, Atom type) {
    std::vector<unsigned long> out;
    Atom actual = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 1024, False, type, &actual,
                           &format, &items, &after, &data) == Success &&
        data != nullptr) {
        if (format == 32) {
            const auto* v = reinterpret_cast<const unsigned long*>(data);
            out.assign(v, v + items);
        }
        XFree(data);
    }
    return out;
}

bool has(const std::vector<unsigned long>& atoms, Display* dpy, const char* name) {
    const Atom a = XInternAtom(dpy, name, False);
    return std::find(atoms.begin(), atoms.end(), a) != atoms.end();
}

// The managed windows, bottom first, as the manager stacks them.
std::vector<::Window> stacking(Display* dpy) {
    XSync(dpy, False);
    const auto list = property(dpy, DefaultRootWindow(dpy), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    return {list.begin(), list.end()};
}

pid_t pid_of(Display* dpy, ::Window w) {
    const auto v = property(dpy, w, "_NET_WM_PID", XA_CARDINAL);
    return v.empty() ? 0 : static_cast<pid_t>(v.front());
}

QSize size_of(Display* dpy, ::Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a))
        return {};
    return {a.width, a.height};
}

// The managed windows of `pid` of the given size.
std::vector<::Window> clients(Display* dpy, pid_t pid, QSize size = {}) {
    std::vector<::Window> out;
    for (::Window w : stacking(dpy))
        if (pid_of(dpy, w) == pid && (size.isEmpty() || size_of(dpy, w) == size))
            out.push_back(w);
    return out;
}

class WindowManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dpy = x.connection();
        EnvChanges env = x.env();
        for (const auto& [k, v] : home.env())
            env[k] = v;
        wm = std::make_unique<Process>("/usr/bin/openbox", std::vector<std::string>{"--sm-disable"},
                                       env);
        ASSERT_TRUE(wait_until([&] {
            return !property(dpy, DefaultRootWindow(dpy), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW)
                        .empty();
        })) << "openbox did not start";
    }

    XServer x;
    Sandbox home;
    Display* dpy = nullptr;
    std::unique_ptr<Process> wm;
};

TEST_F(WindowManagerTest, NotesAndTheMenuStayOffTheTaskbarAndPinnedNotesStayAbove) {
    write_text(
        home.data_dir() / "notes.json",
        Json::array({note_record(1, PINNED, true), note_record(2, UNPINNED, false)}).dump(2));
    Process app = start_program(x, home);
    const QSize note_size = PINNED.size();
    ASSERT_TRUE(wait_until([&] { return clients(dpy, app.pid(), note_size).size() == 2; }, 10s))
        << app.stderr_text();
    for (::Window w : clients(dpy, app.pid(), note_size)) {
        const auto states = property(dpy, w, "_NET_WM_STATE", XA_ATOM);
        EXPECT_TRUE(has(states, dpy, "_NET_WM_STATE_SKIP_TASKBAR")) << w;
        EXPECT_TRUE(has(states, dpy, "_NET_WM_STATE_SKIP_PAGER")) << w;
    }

    // The menu: a popup menu by type, and out of the taskbar too.
    const QPoint at = PINNED.topLeft() + QPoint(10, 200);
    ASSERT_EQ(x.click(at, 3), 0);
    std::vector<::Window> menus;
    ASSERT_TRUE(wait_until([&] {
        menus = clients(dpy, app.pid(), QSize(220, 334));
        return menus.size() == 1;
    })) << "no managed menu window";
    const auto type = property(dpy, menus.front(), "_NET_WM_WINDOW_TYPE", XA_ATOM);
    ASSERT_FALSE(type.empty());
    EXPECT_EQ(type.front(), XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False));
    EXPECT_TRUE(wait_until([&] {
        const auto states = property(dpy, menus.front(), "_NET_WM_STATE", XA_ATOM);
        return has(states, dpy, "_NET_WM_STATE_SKIP_TASKBAR") &&
               has(states, dpy, "_NET_WM_STATE_SKIP_PAGER");
    }));
    ASSERT_EQ(x.xdotool({"key", "Escape"}), 0);
    ASSERT_TRUE(wait_until([&] { return clients(dpy, app.pid(), QSize(220, 334)).empty(); }));

    // A terminal over both notes, raised: the pinned note stays above it, the other below.
    Process term("/usr/bin/xterm", {"-geometry", "150x50+50+50"}, x.env());
    ::Window xterm_window = 0;
    ASSERT_TRUE(wait_until(
        [&] {
            const auto t = clients(dpy, term.pid());
            xterm_window = t.empty() ? 0 : t.front();
            return xterm_window != 0;
        },
        10s))
        << "no xterm";
    ASSERT_EQ(x.xdotool({"windowactivate", "--sync", std::to_string(xterm_window)}), 0);
    ASSERT_EQ(x.xdotool({"windowraise", std::to_string(xterm_window)}), 0);
    const auto index = [](const std::vector<::Window>& order, ::Window w) {
        return std::find(order.begin(), order.end(), w) - order.begin();
    };
    const auto notes = [&] {
        // The windows of the two notes, told apart by their place on the screen.
        ::Window pinned = 0, unpinned = 0;
        for (::Window w : clients(dpy, app.pid(), note_size)) {
            int rx = 0, ry = 0;
            ::Window child = 0;
            XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &rx, &ry, &child);
            (rx < UNPINNED.x() ? pinned : unpinned) = w;
        }
        return std::pair(pinned, unpinned);
    };
    EXPECT_TRUE(wait_until([&] {
        const auto order = stacking(dpy);
        const auto [pinned, unpinned] = notes();
        return pinned != 0 && unpinned != 0 && index(order, pinned) > index(order, xterm_window) &&
               index(order, unpinned) < index(order, xterm_window);
    })) << "pinned note not above the raised terminal, or unpinned one not below";
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace pindrel::e2e
