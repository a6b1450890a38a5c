// On a screen scaled by 2 the menu shows an image of its own at that scale, not the
// 1x image with every pixel doubled; a note moved to a monitor of another scale keeps its
// size and is drawn there at once; so are a note and its open menu when the desktop's
// settings change the screen's scale.
#include "harness.h"

#include <gtest/gtest.h>
// After the test framework, whose names the X11 macros would change.
#include <X11/Xlib.h>
#include <csignal>

namespace pindrel::e2e {
namespace {

const QRect NOTE(50, 50, 340, 380); // window pixels, twice as many on the screen

// How many 2 x 2 blocks of the screenshot are not one colour: a 1x image shown doubled
// has none, one drawn at 2x has many.
long undoubled_blocks(const QImage& shot) {
    long blocks = 0;
    for (int y = 0; y + 1 < shot.height(); y += 2)
        for (int x = 0; x + 1 < shot.width(); x += 2) {
            const QRgb p = shot.pixel(x, y);
            blocks += shot.pixel(x + 1, y) != p || shot.pixel(x, y + 1) != p ||
                      shot.pixel(x + 1, y + 1) != p;
        }
    return blocks;
}

TEST(ScaledScreen, TheMenuIsDrawnAtTheScreensScale) {
    XServer x(QSize(1600, 1200));
    Sandbox home;
    write_text(home.data_dir() / "notes.json",
               Json::array({paper_note(1, "scaled", NOTE)}).dump(2));
    Process app = start_program(x, home, {{"QT_SCALE_FACTOR", "2"}});
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 1)) << app.stderr_text();
    const QPoint at = (NOTE.topLeft() + QPoint(10, 200)) * 2;
    ASSERT_EQ(x.click(at, 3), 0);
    std::optional<Window> menu;
    ASSERT_TRUE(wait_until([&] {
        for (const Window& w : x.windows(app.pid()))
            if (w.geometry.size() == QSize(440, 668))
                menu = w;
        return menu.has_value();
    })) << "no menu of twice the 1x size";

    // Pixel-doubled, every 2 x 2 block would be one colour; drawn at the scale, the
    // text and the rounded edges are not.
    QImage shot;
    long mixed = 0;
    const bool sharp = wait_until([&] {
        shot = x.screenshot(menu->geometry).convertToFormat(QImage::Format_RGB32);
        return (mixed = undoubled_blocks(shot)) > 500;
    });
    const fs::path saved = save_artifact(shot, "menu-scale-2.png");
    EXPECT_TRUE(sharp) << mixed << " mixed blocks: " << saved;
    EXPECT_TRUE(app.running());
}

// Whether the card or menu in `window` reaches its bottom-right corner, rounded over
// `desktop`: one drawn for a window of other pixels is cut off or leaves a gap there.
bool fills_window(const XServer& x, const QRect& window, QRgb desktop) {
    const QPoint corner = window.bottomRight();
    return x.screenshot(QRect(corner, QSize(1, 1))).pixel(0, 0) == desktop &&
           x.screenshot(QRect(corner - QPoint(40, 40), QSize(1, 1))).pixel(0, 0) != desktop;
}

// Runs xrandr on the display and waits for it.
int xrandr(const XServer& x, const std::vector<std::string>& args) {
    Process p("/usr/bin/xrandr", args, x.env());
    return p.wait(10s).value_or(-1);
}

TEST(ScaledScreen, ANoteMovedToAMonitorOfAnotherScaleKeepsItsSizeAndIsDrawnAtOnce) {
    XServer x(QSize(2560, 1000));
    const QRgb desktop = qRgb(0x30, 0x70, 0xB0);
    x.paint_root(QColor(desktop));
    ASSERT_EQ(xrandr(x, {"--setmonitor", "left", "1280/339x1000/265+0+0", "screen"}), 0);
    ASSERT_EQ(xrandr(x, {"--setmonitor", "right", "1280/339x1000/265+1280+0", "none"}), 0);
    Sandbox home;
    const QRect at(100, 100, 340, 380);
    write_text(home.data_dir() / "notes.json", Json::array({paper_note(1, "move", at)}).dump(2));
    Process app = start_program(x, home, {{"QT_SCREEN_SCALE_FACTORS", "left=1;right=2"}});
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << app.stderr_text();
    ASSERT_EQ(wins->front().geometry, at);
    const std::string id = std::to_string(wins->front().id);

    // The whole card in a window of the note's size.
    auto whole_card = [&](QSize screen_pixels) {
        const auto now = x.windows(app.pid());
        return now.size() == 1 && now.front().geometry.size() == screen_pixels &&
               fills_window(x, now.front().geometry, desktop);
    };
    // Moved by the window system alone, with no pointer over it to hover.
    ASSERT_EQ(x.xdotool({"windowmove", id, "1500", "100"}), 0);
    EXPECT_TRUE(wait_until([&] { return whole_card(at.size() * 2); }, 10s))
        << save_artifact(x.screenshot(QRect(1500, 100, 700, 780)), "on-scale-2.png");
    ASSERT_EQ(x.xdotool({"windowmove", id, "300", "100"}), 0);
    EXPECT_TRUE(wait_until([&] { return whole_card(at.size()); }, 10s))
        << save_artifact(x.screenshot(QRect(300, 100, 700, 780)), "on-scale-1.png");
    // The record keeps the size the user gave the note.
    const Json stored = stored_record(home.data_dir() / "notes.json", 1);
    EXPECT_EQ(stored.value("w", 0), at.width());
    EXPECT_EQ(stored.value("h", 0), at.height());
    EXPECT_TRUE(app.running());
}

// The windows' geometries, for a failure's message.
std::string describe(const std::vector<Window>& windows) {
    std::string out;
    for (const Window& w : windows)
        out += std::to_string(w.geometry.width()) + "x" + std::to_string(w.geometry.height()) +
               "+" + std::to_string(w.geometry.x()) + "+" + std::to_string(w.geometry.y()) + " ";
    return out;
}

// xsettingsd, the desktop's settings (XSETTINGS) with the screen's DPI, on `x`: up once it
// owns the settings selection; `set_dpi` changes it while the daemon runs.
class DesktopSettings {
public:
    DesktopSettings(const XServer& x, const fs::path& folder, int dpi)
        : _x(x), _config(folder / "xsettingsd.conf") {
        write(dpi);
        _daemon = std::make_unique<Process>(
            "/usr/bin/xsettingsd", std::vector<std::string>{"-c", _config.string()}, x.env());
        if (!wait_until([&] { return owner() != 0; }, 15s))
            throw std::runtime_error("xsettingsd did not start");
    }
    // The daemon reads its file again on SIGHUP and tells every client.
    void set_dpi(int dpi) {
        write(dpi);
        _daemon->signal(SIGHUP);
    }

private:
    void write(int dpi) { write_text(_config, "Xft/DPI " + std::to_string(dpi * 1024) + "\n"); }
    unsigned long owner() const {
        Display* dpy = _x.connection();
        return XGetSelectionOwner(dpy, XInternAtom(dpy, "_XSETTINGS_S0", False));
    }

    const XServer& _x;
    fs::path _config;
    std::unique_ptr<Process> _daemon;
};

TEST(ScaledScreen, ADesktopScaleChangeDrawsTheNoteAndItsOpenMenuAgainAtOnce) {
    XServer x(QSize(1600, 1200));
    const QRgb desktop = qRgb(0x30, 0x70, 0xB0);
    x.paint_root(QColor(desktop));
    Sandbox home;
    DesktopSettings settings(x, home.root(), 96);
    write_text(home.data_dir() / "notes.json",
               Json::array({paper_note(1, "scaled", NOTE)}).dump(2));
    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << app.stderr_text();
    ASSERT_EQ(wins->front().geometry, NOTE);
    ASSERT_EQ(x.click(NOTE.topLeft() + QPoint(10, 200), 3), 0);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 2)) << "no menu opened";
    // The pointer away from both, so that no hover draws either of them again.
    ASSERT_EQ(x.move_pointer(QPoint(1500, 1100)), 0);

    // Twice the DPI: scale 2, with the pointer still and the menu open. Both keep their
    // sizes in window pixels and are drawn anew, not shown doubled.
    settings.set_dpi(192);
    std::vector<Window> now;
    auto sizes = [&](QSize note, QSize menu) {
        now = x.windows(app.pid());
        return now.size() == 2 && now[0].geometry.size() == note && now[1].geometry.size() == menu;
    };
    ASSERT_TRUE(wait_until([&] { return sizes(NOTE.size() * 2, QSize(440, 668)); }, 10s))
        << "the note and the menu did not keep their sizes at scale 2: " << describe(now);
    for (const auto& [window, name] :
         {std::pair{now[0], "note-desktop-scale-2.png"}, {now[1], "menu-desktop-scale-2.png"}}) {
        QImage shot;
        long mixed = 0;
        EXPECT_TRUE(wait_until([&] {
            shot = x.screenshot(window.geometry).convertToFormat(QImage::Format_RGB32);
            return (mixed = undoubled_blocks(shot)) > 500;
        })) << mixed
            << " mixed blocks: " << save_artifact(shot, name);
    }
    // Each fills its window to the rounded corner, which lies over the desktop.
    for (const auto& [window, name] : {std::pair{now[0], "note-desktop-scale-2-whole.png"},
                                       {now[1], "menu-desktop-scale-2-whole.png"}})
        EXPECT_TRUE(wait_until([&] { return fills_window(x, window.geometry, desktop); }))
            << save_artifact(x.screenshot(window.geometry), name);

    // And back to the pixels of before.
    settings.set_dpi(96);
    EXPECT_TRUE(wait_until([&] { return sizes(NOTE.size(), QSize(220, 334)); }, 10s))
        << "the note and the menu did not keep their sizes at scale 1: " << describe(now);
    // The record keeps the size the user gave the note.
    const Json stored = stored_record(home.data_dir() / "notes.json", 1);
    EXPECT_EQ(stored.value("w", 0), NOTE.width());
    EXPECT_EQ(stored.value("h", 0), NOTE.height());
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace pindrel::e2e
