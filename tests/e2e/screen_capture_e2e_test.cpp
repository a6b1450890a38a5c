// The X11 screen capture against a real server: it must show the desktop and other
// programs' windows but never ours, wherever ours lie in the stacking order.
// gtest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "core/os/screen_capture.h"
#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace pindrel;
using namespace pindrel::e2e;
using platform::capture_screen;

namespace {

using Rgb = std::uint32_t; // 0xRRGGBB

// What the capture should show at a screen position.
using Expected = std::function<Rgb(int x, int y)>;

void use_display(const std::string& display) {
    ::setenv("DISPLAY", display.c_str(), 1);
}

// A plain window filled by the server with `colour` (24-bit TrueColor pixel), mapped.
::Window make_window(Display* dpy, QRect r, Rgb colour, ::Window parent = 0) {
    if (parent == 0)
        parent = DefaultRootWindow(dpy);
    const ::Window w =
        XCreateSimpleWindow(dpy, parent, r.x(), r.y(), r.width(), r.height(), 0, 0, colour);
    XMapWindow(dpy, w);
    XSync(dpy, False);
    return w;
}

// Compares every pixel of a capture of `area` with `expected`; reports the first miss.
::testing::AssertionResult shows(const std::vector<std::uint8_t>& rgb, QRect area,
                                 const Expected& expected) {
    if (rgb.size() != static_cast<std::size_t>(area.width()) * area.height() * 3)
        return ::testing::AssertionFailure() << "capture has " << rgb.size() << " bytes";
    for (int y = 0; y < area.height(); ++y) {
        for (int x = 0; x < area.width(); ++x) {
            const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * area.width() + x) * 3];
            const Rgb got = (Rgb(p[0]) << 16) | (Rgb(p[1]) << 8) | p[2];
            const Rgb want = expected(area.x() + x, area.y() + y);
            if (got != want)
                return ::testing::AssertionFailure()
                       << "at screen (" << area.x() + x << ", " << area.y() + y << ") got "
                       << QString::number(got, 16).toStdString() << " want "
                       << QString::number(want, 16).toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

// A desktop picture in which every position has its own colour, so a capture taken
// from the wrong place or in the wrong channel order cannot match.
Rgb desktop_at(int x, int y) {
    return (Rgb(x & 0xFF) << 16) | (Rgb(y & 0xFF) << 8) | 0x60;
}

QImage desktop_picture(QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, 0xFF000000u | desktop_at(x, y));
    return picture;
}

constexpr Rgb FOREIGN = 0x20C040;
constexpr Rgb FOREIGN_TOP = 0x3050F0;
constexpr Rgb OURS = 0xE02020;
constexpr Rgb FRAME = 0x805000;

} // namespace

TEST(ScreenCaptureX11, ShowsDesktopAndForeignWindowsButNeverOurs) {
    XServer x(QSize(640, 480));
    use_display(x.display());
    x.paint_root(desktop_picture(x.size()));
    Display* dpy = x.connection();

    // Bottom to top: a foreign window, one of ours over part of it, a frame (as a
    // reparenting window manager makes) around another of ours, and a foreign window
    // over our first one.
    const QRect foreign(100, 100, 120, 80);
    make_window(dpy, foreign, FOREIGN);
    const ::Window ours = make_window(dpy, QRect(180, 140, 120, 80), OURS);
    const ::Window frame = make_window(dpy, QRect(320, 100, 60, 60), FRAME);
    const ::Window framed = make_window(dpy, QRect(5, 5, 50, 50), OURS, frame);
    const QRect foreign_top(200, 200, 40, 40);
    make_window(dpy, foreign_top, FOREIGN_TOP);
    const ::Window gone = make_window(dpy, QRect(0, 0, 10, 10), OURS);
    XDestroyWindow(dpy, gone);
    XSync(dpy, False);
    const std::vector<std::uintptr_t> own{ours, framed, gone, 0xDEAD01};

    const Expected scene = [&](int px, int py) {
        if (foreign_top.contains(px, py))
            return FOREIGN_TOP;
        if (foreign.contains(px, py))
            return FOREIGN;
        return desktop_at(px, py);
    };
    const QRect screen(QPoint(0, 0), x.size());
    const Expected on_screen = [&](int px, int py) {
        return screen.contains(px, py) ? scene(px, py) : Rgb(0);
    };
    struct Case {
        const char* name;
        QRect area;
    };
    const Case cases[] = {
        {"all windows", QRect(80, 80, 320, 180)},
        {"inside ours only", QRect(250, 150, 30, 30)},
        {"off the top-left corner", QRect(-30, -20, 140, 150)},
        {"off the bottom-right corner", QRect(600, 440, 80, 80)},
        {"wholly off the screen", QRect(700, 100, 20, 20)},
        {"one pixel", QRect(210, 170, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> rgb(5, 0x77);
        ASSERT_TRUE(
            capture_screen(c.area.x(), c.area.y(), c.area.width(), c.area.height(), own, rgb));
        EXPECT_TRUE(shows(rgb, c.area, on_screen));
    }

    // Declared ours no longer, the same windows show.
    std::vector<std::uint8_t> rgb;
    const QRect area(180, 100, 200, 60);
    ASSERT_TRUE(capture_screen(area.x(), area.y(), area.width(), area.height(), {}, rgb));
    EXPECT_TRUE(shows(rgb, area, [&](int px, int py) {
        if (QRect(325, 105, 50, 50).contains(px, py))
            return OURS;
        if (QRect(320, 100, 60, 60).contains(px, py))
            return FRAME;
        if (QRect(180, 140, 120, 80).contains(px, py))
            return OURS;
        return scene(px, py);
    }));
}

TEST(ScreenCaptureX11, WithoutADesktopPictureOnlyWindowsAreKnown) {
    XServer x(QSize(320, 240));
    use_display(x.display());
    const QRect foreign(40, 40, 60, 50);
    make_window(x.connection(), foreign, FOREIGN);

    std::vector<std::uint8_t> rgb;
    EXPECT_FALSE(capture_screen(150, 150, 50, 50, {}, rgb)) << "bare desktop: nothing known";
    const QRect area(20, 20, 100, 100);
    ASSERT_TRUE(capture_screen(area.x(), area.y(), area.width(), area.height(), {}, rgb));
    EXPECT_TRUE(shows(rgb, area,
                      [&](int px, int py) { return foreign.contains(px, py) ? FOREIGN : Rgb(0); }));
}

TEST(ScreenCaptureX11, WithoutCompositeOnlyTheDesktopPicture) {
    XServer x(QSize(320, 240), Composite::Off);
    use_display(x.display());
    make_window(x.connection(), QRect(10, 10, 100, 100), FOREIGN);
    std::vector<std::uint8_t> rgb;
    EXPECT_FALSE(capture_screen(0, 0, 50, 50, {}, rgb));

    x.paint_root(QColor(0x102030));
    const QRect area(300, 0, 40, 40);
    ASSERT_TRUE(capture_screen(area.x(), area.y(), area.width(), area.height(), {}, rgb));
    EXPECT_TRUE(shows(rgb, area, [](int px, int) { return px < 320 ? Rgb(0x102030) : Rgb(0); }));
    // Windows cannot be told apart from ours without their own contents: none shows.
    ASSERT_TRUE(capture_screen(0, 0, 50, 50, {}, rgb));
    EXPECT_TRUE(shows(rgb, QRect(0, 0, 50, 50), [](int, int) { return Rgb(0x102030); }));
}

TEST(ScreenCaptureX11, WindowsComingAndGoingMidCaptureAreNoFailure) {
    XServer x(QSize(320, 240));
    use_display(x.display());
    x.paint_root(QColor(0x40, 0x40, 0x40));
    // Xlib's own handler, which ends the process on any error, instead of the harness's
    // forgiving one: the capture must deal with its errors itself.
    XSetErrorHandler(nullptr);
    // Another process maps and destroys windows over the area as fast as it can.
    const pid_t churn = ::fork();
    ASSERT_GE(churn, 0);
    if (churn == 0) {
        Display* dpy = XOpenDisplay(x.display().c_str());
        if (dpy == nullptr)
            ::_exit(1);
        // A few windows live at any time, each for a moment, so a capture keeps meeting
        // windows that end between its requests.
        std::vector<::Window> live;
        const auto end = std::chrono::steady_clock::now() + 1500ms;
        for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
            live.push_back(XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), i % 40, i % 30, 60, 60,
                                               0, 0, FOREIGN));
            XMapWindow(dpy, live.back());
            if (live.size() > 6) {
                if (i % 2 == 1)
                    XUnmapWindow(dpy, live.front());
                XDestroyWindow(dpy, live.front());
                live.erase(live.begin());
            }
            XFlush(dpy);
        }
        XCloseDisplay(dpy);
        ::_exit(0);
    }
    int captures = 0;
    int status = 0;
    bool ended = false;
    while (!ended || captures < 50) {
        std::vector<std::uint8_t> rgb;
        ASSERT_TRUE(capture_screen(0, 0, 120, 100, {}, rgb));
        // Each pixel is the desktop or a churning window caught on its way.
        ASSERT_EQ(rgb.size(), 120u * 100 * 3);
        for (std::size_t i = 0; i < rgb.size(); i += 3) {
            const Rgb got = (Rgb(rgb[i]) << 16) | (Rgb(rgb[i + 1]) << 8) | rgb[i + 2];
            ASSERT_TRUE(got == 0x404040 || got == FOREIGN)
                << QString::number(got, 16).toStdString();
        }
        ++captures;
        if (!ended && ::waitpid(churn, &status, WNOHANG) == churn)
            ended = true;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
