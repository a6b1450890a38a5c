// On a screen scaled by 2 the menu shows an image of its own at that scale, not the
// 1x image with every pixel doubled; a note moved to a monitor of another scale keeps its
// size and is drawn there at once.
#include "harness.h"

#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

const QRect NOTE(50, 50, 340, 380); // window pixels, twice as many on the screen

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
        mixed = 0;
        for (int y = 0; y + 1 < shot.height(); y += 2)
            for (int x2 = 0; x2 + 1 < shot.width(); x2 += 2) {
                const QRgb p = shot.pixel(x2, y);
                mixed += shot.pixel(x2 + 1, y) != p || shot.pixel(x2, y + 1) != p ||
                         shot.pixel(x2 + 1, y + 1) != p;
            }
        return mixed > 500;
    });
    const fs::path saved = save_artifact(shot, "menu-scale-2.png");
    EXPECT_TRUE(sharp) << mixed << " mixed blocks: " << saved;
    EXPECT_TRUE(app.running());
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

    // The whole card, its rounded corner and all, in a window of the note's size.
    auto whole_card = [&](QSize screen_pixels) {
        const auto now = x.windows(app.pid());
        if (now.size() != 1 || now.front().geometry.size() != screen_pixels)
            return false;
        const QPoint corner = now.front().geometry.bottomRight();
        return x.screenshot(QRect(corner, QSize(1, 1))).pixel(0, 0) == desktop &&
               x.screenshot(QRect(corner - QPoint(40, 40), QSize(1, 1))).pixel(0, 0) != desktop;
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

} // namespace
} // namespace pindrel::e2e
