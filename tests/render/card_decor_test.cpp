// Pixels of the full-size card (before the downsample) where each decor's layers lie.
#include "card_fixture.h"

#include <gtest/gtest.h>

using namespace pindrel;
using namespace pindrel::test;

namespace {

constexpr int W = 1020, H = 1140; // a 340 x 380 note

QImage full(const CardState& st) {
    return render_card_full(st).image;
}

QImage uniform_backdrop(QColor colour, int w = 340, int h = 380) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(colour);
    return img;
}

CardState glass_state(const std::string& palette) {
    CardState st = card_state("glass", palette);
    st.backdrop = uniform_backdrop(QColor(100, 150, 200));
    return st;
}

TEST(CardPaper, GradientGlowSpotsOutlineAndStrip) {
    const CardState st = card_state("skeuo", "yellow");
    const Palette& pal = *st.pal;
    const QImage img = full(st);

    // The gradient ends on bg_bottom; the glow has faded long before.
    EXPECT_TRUE(near(rgb_at(img, 150, H - 1), hex(pal.bg_bottom), 1));
    EXPECT_TRUE(near(rgb_at(img, 150, 1000), hex(mix(pal.bg_top, pal.bg_bottom, 10 / 11.0)), 1));
    // The top glow is composited over the top; its blurred rim (transparent black blurred
    // into the colour) shades the paper there rather than lighting it.
    EXPECT_FALSE(near(rgb_at(img, 510, 20), hex(pal.bg_top), 4));

    // Spots stay put whatever the width: (0.18, 0.42) and (0.9, 0.85) of the image.
    const QColor spot = hex(mix(pal.bg_top, pal.fg, 0.05));
    EXPECT_EQ(rgb_at(img, int(0.18 * W), int(0.42 * H)), spot);
    EXPECT_EQ(rgb_at(img, int(0.9 * W) + 5, int(0.85 * H)), spot);
    EXPECT_NE(rgb_at(img, int(0.18 * W) + 8, int(0.42 * H)), spot);

    // Inner outline: 3 image pixels wide, its outer edge 6 pixels in.
    const QColor rim = hex(mix(pal.bg_top, OPAQUE_WHITE, 0.65));
    EXPECT_EQ(rgb_at(img, 510, 6), rim);
    EXPECT_EQ(rgb_at(img, 510, 8), rim);
    EXPECT_NE(rgb_at(img, 510, 9), rim);
    EXPECT_NE(rgb_at(img, 510, 5), rim);

    // Bottom strip from H - 12 to H - 3, 5 % darker than bg_bottom.
    const QColor strip = hex(shade(pal.bg_bottom, -0.05));
    EXPECT_EQ(rgb_at(img, 510, H - 12), strip);
    EXPECT_EQ(rgb_at(img, 510, H - 3), strip);
    EXPECT_EQ(rgb_at(img, 60, H - 7), strip);
    EXPECT_NE(rgb_at(img, 510, H - 2), strip);
    EXPECT_NE(rgb_at(img, 510, H - 13), strip);
}

TEST(CardInk, WeaveSpotsWashAndOutline) {
    const CardState st = card_state("ink", "rice");
    const Palette& pal = *st.pal;
    const QImage img = full(st);

    // Weave lines every 27 image pixels from y = 42 while y < H - 30: the last at 1095.
    const QColor weave = hex(mix(pal.bg_top, pal.fg, 0.045));
    for (int y : {42, 69, 555, 1095})
        EXPECT_EQ(rgb_at(img, 600, y), weave) << y;
    EXPECT_NE(rgb_at(img, 600, 55), weave);
    EXPECT_NE(rgb_at(img, 600, 1122), weave);
    EXPECT_NE(rgb_at(img, 40, 555), weave); // lines start 48 pixels in

    const QColor spot = hex(mix(pal.bg_top, pal.fg, 0.06));
    EXPECT_EQ(rgb_at(img, int(0.5 * W), int(0.6 * H)), spot);
    EXPECT_EQ(rgb_at(img, int(0.08 * W), int(0.4 * H)), spot);

    // The wash darkens the lower left, not the lower right.
    const QColor left = rgb_at(img, 120, 1060), right = rgb_at(img, 900, 1060);
    EXPECT_LT(left.red() + left.green() + left.blue(), right.red() + right.green() + right.blue());

    const QColor edge = hex(mix(pal.fg, pal.bg_bottom, 0.35));
    EXPECT_EQ(rgb_at(img, 510, 3), edge);
    EXPECT_EQ(rgb_at(img, 510, 5), edge);
    EXPECT_NE(rgb_at(img, 510, 6), edge);
    EXPECT_EQ(rgb_at(img, 4, 570), edge);
}

TEST(CardGlass, BandsSheenAndFourOutlines) {
    const CardState st = glass_state("light");
    const Palette& pal = *st.pal;
    const QImage img = full(st);
    const QColor white(255, 255, 255);

    // Eight bands down to P(150) = 450: 20 % toward white first, plain bg_top last.
    EXPECT_EQ(rgb_at(img, 510, 20), hex(mix(pal.bg_top, OPAQUE_WHITE, 0.2)));
    EXPECT_EQ(rgb_at(img, 510, 420), hex(pal.bg_top));
    EXPECT_NE(rgb_at(img, 510, 460), hex(pal.bg_top));
    // The sheen in the top right, white whatever alpha it was given.
    EXPECT_EQ(rgb_at(img, 800, 120), white);
    EXPECT_EQ(rgb_at(img, 640, 100), white);
    EXPECT_NE(rgb_at(img, 620, 120), white);

    // Top edge: white 3..5, the dark fourth outline 6..8, then the first band.
    EXPECT_EQ(rgb_at(img, 510, 3), white);
    EXPECT_EQ(rgb_at(img, 510, 5), white);
    EXPECT_EQ(rgb_at(img, 510, 7), QColor(30, 45, 70));
    EXPECT_EQ(rgb_at(img, 510, 9), hex(mix(pal.bg_top, OPAQUE_WHITE, 0.2)));
    // Left edge: the third outline sits 3s in, right of the dark one.
    EXPECT_EQ(rgb_at(img, 4, 570), white);
    EXPECT_EQ(rgb_at(img, 7, 570), QColor(30, 45, 70));
    EXPECT_EQ(rgb_at(img, 10, 570), white);
    EXPECT_EQ(rgb_at(img, 13, 570), rgb_at(img, 510, 627)); // the tinted backdrop
    // The bottom strip covers the outlines at the bottom.
    EXPECT_EQ(rgb_at(img, 510, H - 7), hex(shade(pal.bg_bottom, -0.05)));
}

TEST(CardGlass, BandsStopAtTheSmallerOfP150AndNearHalfTheHeight) {
    // 280 x 230: 0.45 * H = 310.5 is below P(150) = 370.
    CardState st = card_state("glass", "light", 280, 230);
    st.backdrop = uniform_backdrop(QColor(100, 150, 200), 280, 230);
    const QImage img = full(st);
    EXPECT_EQ(rgb_at(img, 420, 300), hex(st.pal->bg_top));
    EXPECT_NE(rgb_at(img, 420, 320), hex(st.pal->bg_top));
}

TEST(CardFrame, AlphaIsTheMaskAlone) {
    for (const char* style : {"skeuo", "glass", "ink"}) {
        SCOPED_TRACE(style);
        CardState st = card_state(style, "");
        st.backdrop = uniform_backdrop(QColor(100, 150, 200));
        st.focus_ring = true;
        const QImage img = full(st);
        for (QPoint corner : {QPoint(0, 0), QPoint(W - 1, 0), QPoint(0, H - 1),
                              QPoint(W - 1, H - 1), QPoint(10, 10), QPoint(W - 11, H - 11)})
            EXPECT_EQ(qAlpha(img.pixel(corner)), 0) << corner.x() << "," << corner.y();
        int partial = 0, opaque_row = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const int a = qAlpha(img.pixel(x, y));
                partial += a != 0 && a != 255;
                opaque_row += y == H / 2 && a == 255;
            }
        EXPECT_EQ(partial, 0);
        EXPECT_EQ(opaque_row, W);
        EXPECT_EQ(qAlpha(img.pixel(W / 2, 0)), 255);
        EXPECT_EQ(qAlpha(img.pixel(W / 2, H - 1)), 255);
        EXPECT_EQ(qAlpha(img.pixel(800, 100)), 255); // under the glass sheen
    }
}

TEST(CardFrame, FocusRingOnlyWhileFocused) {
    for (const char* style : {"skeuo", "glass", "ink"}) {
        SCOPED_TRACE(style);
        CardState st = card_state(style, "");
        st.backdrop = uniform_backdrop(QColor(100, 150, 200));
        const QColor accent = hex(st.pal->accent);
        const QPoint ring[] = {{510, 6}, {510, 11}, {8, 570}, {W - 9, 570}, {510, H - 8}};
        const QImage plain = full(st);
        st.focus_ring = true;
        const QImage focused = full(st);
        for (QPoint p : ring) {
            EXPECT_EQ(rgb_at(focused, p.x(), p.y()), accent) << p.x() << "," << p.y();
            EXPECT_NE(rgb_at(plain, p.x(), p.y()), accent) << p.x() << "," << p.y();
        }
        EXPECT_NE(rgb_at(focused, 510, 12), accent);
        EXPECT_NE(rgb_at(focused, 510, 5), accent);
    }
}

} // namespace
