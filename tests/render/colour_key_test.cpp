#include "card_fixture.h"
#include "painted_shape.h"
#include "render/draw/colour_key.h"

#include <QPainter>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

using namespace pindrel;
using pindrel::test::describe;
using pindrel::test::painted_shape;

namespace {

// A premultiplied image of raw pixels, empty where `put` sets none.
QImage raw(int w, int h, const std::function<void(QRgb* row, int y)>& put) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    for (int y = 0; y < h; ++y)
        put(reinterpret_cast<QRgb*>(img.scanLine(y)), y);
    return img;
}

} // namespace

TEST(ColourKey, OnlyExactKeyPixelsAreSeeThrough) {
    QImage card(20, 10, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    card.setPixelColor(5, 5, QColor(200, 10, 10));        // opaque
    card.setPixelColor(6, 5, QColor(1, 2, 3));            // opaque, but exactly the key colour
    card.setPixelColor(7, 5, QColor(1, 2, 4));            // one level off the key
    card.setPixelColor(8, 5, QColor(255, 255, 255, 128)); // half transparent rim pixel

    const QRegion region = opaque_region(card, card.size());
    EXPECT_TRUE(region.contains(QPoint(5, 5)));
    EXPECT_FALSE(region.contains(QPoint(6, 5)));
    EXPECT_TRUE(region.contains(QPoint(7, 5)));
    EXPECT_TRUE(region.contains(QPoint(8, 5)));
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(19, 9)));
    EXPECT_TRUE(opaque_region(QImage(), QSize(20, 10)).isEmpty());
}

// Real cards at the ratios a screen may have: the shape read from the card is the one the
// painter gives, rectangle for rectangle.
TEST(ColourKey, CardShapesAreThePaintedOnes) {
    struct Size {
        int w, h;
    };
    for (const char* style : {"skeuo", "glass", "ink"})
        for (const Size s : {Size{340, 380}, Size{257, 301}})
            for (const double dpr : {1.0, 1.5, 2.0}) {
                CardState st = test::card_state(style, "", s.w, s.h);
                st.dpr = dpr;
                const QImage card = render_card(st).image;
                const QSize window(s.w, s.h);
                SCOPED_TRACE(std::string(style) + " " + std::to_string(s.w) + "x" +
                             std::to_string(s.h) + " at " + std::to_string(dpr));
                const QRegion want = painted_shape(card, window);
                const QRegion got = opaque_region(card, window);
                EXPECT_TRUE(got == want) << describe(got) << " against " << describe(want);
                // Asked again, the same: nothing the first call leaves behind changes it.
                EXPECT_TRUE(opaque_region(card, window) == want) << "asked again";
                // Rounded corners: the shape is neither empty nor the whole window.
                EXPECT_TRUE(want.contains(QPoint(s.w / 2, s.h / 2)));
                EXPECT_FALSE(want.contains(QPoint(0, 0)));
            }
}

// Small images at the edges of what the card reading decides itself and what it leaves to
// the painter.
TEST(ColourKey, SmallImagesGiveThePaintedShape) {
    constexpr QRgb KEY = 0xff010203u;
    struct Case {
        const char* name;
        QImage card;
        QSize window;
        std::optional<QPoint> in, out; // a pixel inside the shape, one outside
    };
    QImage converted = raw(9, 7, [](QRgb* row, int y) {
        for (int x = 0; x < 9; ++x)
            row[x] = (x + y) % 3 ? 0x80402010u : 0;
    });
    const std::vector<Case> cases = {
        {"opaque", raw(7, 5, [](QRgb* row, int) { std::fill(row, row + 7, 0xff808080u); }),
         QSize(7, 5), QPoint(6, 4), std::nullopt},
        {"empty", raw(7, 5, [](QRgb*, int) {}), QSize(7, 5), std::nullopt, QPoint(3, 2)},
        {"one pixel of alpha 1",
         raw(3, 3, [](QRgb* row, int y) { row[1] = y == 1 ? 0x01000000u : 0; }), QSize(3, 3),
         std::nullopt, QPoint(1, 1)},
        {"one pixel of alpha 200",
         raw(3, 3, [](QRgb* row, int y) { row[1] = y == 1 ? 0xc8000000u : 0; }), QSize(3, 3),
         QPoint(1, 1), QPoint(0, 1)},
        {"an opaque key pixel",
         raw(5, 3,
             [](QRgb* row, int y) {
                 std::fill(row, row + 5, 0xffffffffu);
                 if (y == 1)
                     row[2] = KEY;
             }),
         QSize(5, 3), QPoint(1, 1), QPoint(2, 1)},
        {"one pixel", raw(1, 1, [](QRgb* row, int) { row[0] = 0xff000000u; }), QSize(1, 1),
         QPoint(0, 0), std::nullopt},
        // Every part-covered pixel dark enough to come out as the key, more than one strip
        // row of them, between opaque ones.
        {"every dark rim pixel",
         raw(257, 25,
             [](QRgb* row, int y) {
                 const QRgb r = QRgb(y / 12), g = QRgb(y / 4 % 3), b = QRgb(y % 4);
                 row[0] = 0xffffffffu;
                 for (QRgb a = 1; a < 255; ++a)
                     row[a] = std::max({r, g, b}) <= a ? a << 24 | r << 16 | g << 8 | b : 0;
                 row[255] = 0xff102030u;
             }),
         QSize(257, 25), QPoint(0, 0), QPoint(256, 0)},
        {"not premultiplied",
         raw(6, 4,
             [](QRgb* row, int y) {
                 row[1] = 0x00ffffffu;
                 row[2] = 0x10ff0000u;
                 row[3] = y == 2 ? 0x00000001u : 0xff204060u;
             }),
         QSize(6, 4), QPoint(3, 0), QPoint(5, 0)},
        {"straight alpha", converted.convertToFormat(QImage::Format_ARGB32), QSize(9, 7),
         QPoint(1, 0), QPoint(0, 0)},
        {"opaque format", converted.convertToFormat(QImage::Format_RGB32), QSize(9, 7),
         QPoint(1, 0), std::nullopt},
        {"odd halving",
         raw(15, 9,
             [](QRgb* row, int y) {
                 for (int x = 0; x < 15; ++x)
                     row[x] = (x * 7 + y * 3) % 5 ? 0xff204060u : (x + y) % 2 ? 0x01000000u : 0;
             }),
         QSize(7, 4), std::nullopt, std::nullopt},
        {"doubled", raw(4, 4, [](QRgb* row, int y) { row[y] = 0xff204060u; }), QSize(8, 8),
         QPoint(1, 1), QPoint(2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRegion want = painted_shape(c.card, c.window);
        const QRegion got = opaque_region(c.card, c.window);
        EXPECT_TRUE(got == want) << describe(got) << " against " << describe(want);
        EXPECT_TRUE(opaque_region(c.card, c.window) == want) << "asked again";
        if (c.in) {
            EXPECT_TRUE(got.contains(*c.in));
        }
        if (c.out) {
            EXPECT_FALSE(got.contains(*c.out));
        }
    }
}
