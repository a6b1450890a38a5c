// On a screen scaled by 2 the menu shows an image of its own at that scale, not the
// 1x image with every pixel doubled.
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
    ASSERT_EQ(
        x.xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "3"}), 0);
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

} // namespace
} // namespace pindrel::e2e
