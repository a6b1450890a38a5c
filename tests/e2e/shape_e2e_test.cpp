// The note's window is see-through wherever the card is not: the desktop shows in the
// rounded corners, and no pixel of the key colour ever reaches the screen.
#include "harness.h"

#include <cmath>
#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

constexpr int RADIUS = 16;
// The card is drawn at three times its size and scaled down with a Lanczos filter,
// whose reach leaves a faint, nearly black rim up to three pixels beyond the arc.
constexpr double RIM = 3.0;
constexpr QRgb KEY = 0xFF010203u;

// A desktop whose every pixel near the note differs from its neighbours, so a corner
// pixel that shows the right colour shows the desktop and not a lookalike.
QImage desktop(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            img.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, 0x40 + ((x + y) & 0x1F)));
    }
    return img;
}

bool dark(QRgb c) {
    return qRed(c) < 24 && qGreen(c) < 24 && qBlue(c) < 24;
}

class ShapeTest : public ::testing::Test {
protected:
    XServer x;
    Sandbox home;
};

TEST_F(ShapeTest, CornersShowTheDesktopAndTheCardFillsTheRest) {
    const QImage root = desktop(x.size());
    x.paint_root(root);
    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << app.stderr_text();
    const QRect r = wins->front().geometry;
    ASSERT_EQ(r.size(), QSize(340, 380));

    // The card is drawn shortly after the window is mapped; wait until its middle and
    // its corner are both settled.
    QImage shot;
    auto settled = [&] {
        shot = x.screenshot(r);
        const QPoint mid(r.width() / 2, r.height() / 2);
        const QRgb c = shot.pixel(mid);
        return c != root.pixel(r.topLeft() + mid) && !dark(c) &&
               shot.pixel(0, 0) == root.pixel(r.topLeft());
    };
    const bool drawn = wait_until(settled, 5s);
    const fs::path saved = save_artifact(shot, "shape-note.png");
    ASSERT_TRUE(drawn) << "the card never settled; screenshot in " << saved;

    // Each corner: (dx, dy) counted inward from the window's corner pixel.
    struct Corner {
        const char* name;
        int x0, y0, sx, sy; // the corner pixel and the inward direction
    };
    const Corner corners[] = {{"top-left", 0, 0, 1, 1},
                              {"top-right", r.width() - 1, 0, -1, 1},
                              {"bottom-left", 0, r.height() - 1, 1, -1},
                              {"bottom-right", r.width() - 1, r.height() - 1, -1, -1}};
    for (const Corner& c : corners) {
        SCOPED_TRACE(c.name);
        int outside = 0, inside = 0;
        for (int dy = 0; dy < RADIUS; ++dy) {
            for (int dx = 0; dx < RADIUS; ++dx) {
                const int px = c.x0 + c.sx * dx, py = c.y0 + c.sy * dy;
                // Distance of the pixel's centre from the centre of the corner's arc.
                const double d = std::hypot(RADIUS - (dx + 0.5), RADIUS - (dy + 0.5));
                const QRgb got = shot.pixel(px, py);
                const QRgb behind = root.pixel(r.x() + px, r.y() + py);
                if (d > RADIUS + RIM) {
                    ++outside;
                    EXPECT_EQ(got, behind) << "desktop hidden at (" << px << "," << py << ")";
                } else if (d < RADIUS - 2.5) {
                    ++inside;
                    EXPECT_NE(got, behind) << "card missing at (" << px << "," << py << ")";
                }
            }
        }
        EXPECT_GE(outside, 10);
        EXPECT_GT(inside, 100);
    }

    // Outside the corners the card covers every pixel, and the key colour, which only
    // marks see-through pixels, never shows.
    long key_pixels = 0, desktop_pixels = 0;
    for (int py = 0; py < r.height(); ++py) {
        for (int px = 0; px < r.width(); ++px) {
            const QRgb got = shot.pixel(px, py);
            key_pixels += got == KEY ? 1 : 0;
            const bool in_corner = (px < RADIUS || px >= r.width() - RADIUS) &&
                                   (py < RADIUS || py >= r.height() - RADIUS);
            if (!in_corner && got == root.pixel(r.x() + px, r.y() + py))
                ++desktop_pixels;
        }
    }
    EXPECT_EQ(key_pixels, 0);
    EXPECT_EQ(desktop_pixels, 0);
}

} // namespace
} // namespace pindrel::e2e
