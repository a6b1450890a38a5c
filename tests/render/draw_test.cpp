#include "render/draw/draw.h"

#include <QPainter>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <utility>

using namespace pindrel;

namespace {

const QColor INK(200, 40, 10);
const QRgb INK_RGB = qRgb(200, 40, 10);

// A black canvas with one shape drawn by replacing pixels; the set of covered pixels.
using Pixels = std::set<std::pair<int, int>>;

Pixels draw(const std::function<void(QPainter&)>& shape, QSize size = QSize(60, 60)) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(qRgb(0, 0, 0));
    {
        QPainter d;
        begin_replace_painter(d, img);
        shape(d);
    }
    Pixels on;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == INK_RGB)
                on.insert({x, y});
            else
                EXPECT_EQ(img.pixel(x, y), qRgb(0, 0, 0)) << "blended pixel at " << x << "," << y;
    return on;
}

Pixels rect_pixels(int l, int t, int r, int b) {
    Pixels p;
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x)
            p.insert({x, y});
    return p;
}

// Mirror symmetry of a pixel set about the centre of the box l..r, t..b.
bool symmetric(const Pixels& p, int l, int t, int r, int b) {
    for (auto [x, y] : p)
        if (!p.count({l + r - x, y}) || !p.count({x, t + b - y}))
            return false;
    return true;
}

Pixels minus(Pixels a, const Pixels& b) {
    for (const auto& q : b)
        a.erase(q);
    return a;
}

} // namespace

TEST(Shapes, RectanglesCoverBothEdgesAndOutlinesLieInside) {
    EXPECT_EQ(draw([](QPainter& d) {
                  fill_rect(d, {5, 7, 20, 9}, INK);
              }),
              rect_pixels(5, 7, 20, 9));
    // Fractions round to the nearest pixel.
    EXPECT_EQ(draw([](QPainter& d) {
                  fill_rect(d, {4.5, 6.6, 20.4, 9.49}, INK);
              }),
              rect_pixels(5, 7, 20, 9));
    // A one-pixel outline is the box's edge pixels; a width-3 outline is the box minus
    // the box inset by 3.
    EXPECT_EQ(draw([](QPainter& d) {
                  outline_rect(d, {5, 5, 30, 20}, INK, 1);
              }),
              minus(rect_pixels(5, 5, 30, 20), rect_pixels(6, 6, 29, 19)));
    EXPECT_EQ(draw([](QPainter& d) {
                  outline_rounded_rect(d, {5, 5, 30, 20}, 0, INK, 3);
              }),
              minus(rect_pixels(5, 5, 30, 20), rect_pixels(8, 8, 27, 17)));
    // Shapes partly outside the canvas draw the part inside.
    EXPECT_EQ(draw([](QPainter& d) {
                  fill_rect(d, {-10, 50, 5, 90}, INK);
              }),
              rect_pixels(0, 50, 5, 59));
}

TEST(Shapes, ShapesReplacePixelsAtFullAlpha) {
    QImage img(4, 4, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter d;
    begin_replace_painter(d, img);
    fill_rect(d, {0, 0, 1, 3}, QColor(255, 255, 255, 110));
    fill_rect(d, {2, 0, 3, 3}, QColor(30, 45, 70, 70));
    d.end();
    EXPECT_EQ(img.pixel(0, 0), qRgba(255, 255, 255, 255));
    EXPECT_EQ(img.pixel(3, 3), qRgba(30, 45, 70, 255));

    // Masks are one-channel images.
    QImage mask(30, 20, QImage::Format_Grayscale8);
    mask.fill(0);
    begin_replace_painter(d, mask);
    fill_rounded_rect(d, {0, 0, 30, 20}, 6, QColor(255, 255, 255));
    d.end();
    EXPECT_EQ(qGray(mask.pixel(15, 10)), 255);
    EXPECT_EQ(qGray(mask.pixel(0, 0)), 0);
    EXPECT_EQ(qGray(mask.pixel(0, 10)), 255);
    EXPECT_EQ(qGray(mask.pixel(29, 10)), 255); // the box reaches one pixel beyond
    EXPECT_EQ(qGray(mask.pixel(15, 19)), 255);
}

TEST(Shapes, RoundedRectangleCornersAndRadiusClamp) {
    const Pixels card = draw([](QPainter& d) { fill_rounded_rect(d, {4, 4, 55, 45}, 12, INK); });
    EXPECT_TRUE(symmetric(card, 4, 4, 55, 45));
    EXPECT_TRUE(card.count({16, 4}) && card.count({4, 16}) && card.count({30, 45}));
    EXPECT_FALSE(card.count({4, 4}) || card.count({55, 45}) || card.count({7, 7}));
    EXPECT_TRUE(card.count({9, 9})); // inside the arc: distance from its centre < 12
    // The corner arc is a circle: a pixel at the corner's diagonal lies inside exactly
    // when its centre is within the radius of the arc's centre (15.5, 15.5).
    for (int k = 4; k < 16; ++k) {
        const double dist = std::hypot(15.5 - k, 15.5 - k);
        EXPECT_EQ(card.count({k, k}) == 1, dist <= 12) << k;
    }

    // Radius clamp: once 2 * radius >= b - t - 1 the radius is floor((b - t) / 2), so a
    // strip 10 high with radius 48 is the strip with radius 4, and 4.5 (9 >= 9) too.
    auto strip = [](double radius) {
        return draw([radius](QPainter& d) { fill_rounded_rect(d, {5, 20, 50, 29}, radius, INK); });
    };
    EXPECT_EQ(strip(48), strip(4));
    EXPECT_EQ(strip(4.5), strip(4));
    EXPECT_NE(strip(3), strip(4));
    EXPECT_TRUE(symmetric(strip(48), 5, 20, 50, 29));
}

TEST(Shapes, RoundedOutlineLiesInsideItsBox) {
    const Pixels ring = draw([](QPainter& d) {
        outline_rounded_rect(d, {3, 3, 56, 50}, 14, INK, 3);
    });
    const Pixels fill = draw([](QPainter& d) { fill_rounded_rect(d, {3, 3, 56, 50}, 14, INK); });
    const Pixels inner = draw([](QPainter& d) { fill_rounded_rect(d, {6, 6, 53, 47}, 11, INK); });
    EXPECT_EQ(ring, minus(fill, inner));
    for (int x : {3, 4, 5})
        EXPECT_TRUE(ring.count({x, 26}));
    EXPECT_FALSE(ring.count({2, 26}) || ring.count({6, 26}));
}

TEST(Shapes, EllipsesAreInscribedInTheirBox) {
    const Pixels spot = draw([](QPainter& d) { fill_ellipse(d, {24, 24, 36, 36}, INK); });
    // The paper spots: a box x - 6 .. x + 6 gives a disc 13 pixels across.
    EXPECT_TRUE(spot.count({24, 30}) && spot.count({36, 30}) && spot.count({30, 24}) &&
                spot.count({30, 36}));
    EXPECT_FALSE(spot.count({23, 30}) || spot.count({37, 30}) || spot.count({24, 24}));
    EXPECT_TRUE(symmetric(spot, 24, 24, 36, 36));
    EXPECT_NEAR(double(spot.size()), 3.14159 * 6.5 * 6.5, 8);

    const Pixels oval = draw([](QPainter& d) { fill_ellipse(d, {5, 10, 54, 29}, INK); });
    EXPECT_TRUE(symmetric(oval, 5, 10, 54, 29));
    EXPECT_NEAR(double(oval.size()), 3.14159 * 25 * 10, 20);

    const Pixels ring = draw([](QPainter& d) { outline_ellipse(d, {5, 10, 54, 29}, INK, 2); });
    const Pixels inner = draw([](QPainter& d) { fill_ellipse(d, {7, 12, 52, 27}, INK); });
    EXPECT_EQ(ring, minus(oval, inner));
    EXPECT_TRUE(ring.count({5, 19}) && ring.count({6, 19}) && !ring.count({7, 19}));

    // A box far larger than the canvas: the visible part is drawn.
    const Pixels big = draw([](QPainter& d) { fill_ellipse(d, {-60, -60, 119, 119}, INK); });
    EXPECT_EQ(big, rect_pixels(0, 0, 59, 59));
}

TEST(Shapes, LinesAreCentredOnTheirPath) {
    // Width n covers n rows (odd widths symmetric about the path); flat ends stop at the
    // end point, square ends go half the width further, round ends add a disc.
    EXPECT_EQ(draw([](QPainter& d) {
                  line(d, {10, 20}, {40, 20}, INK, 3);
              }),
              rect_pixels(10, 19, 39, 21));
    EXPECT_EQ(draw([](QPainter& d) {
                  line(d, {10, 20}, {40, 20}, INK, 1);
              }),
              rect_pixels(10, 20, 39, 20));
    EXPECT_EQ(draw([](QPainter& d) {
                  line(d, {10, 20}, {40, 20}, INK, 2);
              }),
              rect_pixels(10, 19, 39, 20));
    EXPECT_EQ(draw([](QPainter& d) {
                  line(d, {30, 5}, {30, 50}, INK, 3);
              }),
              rect_pixels(29, 5, 31, 49));
    EXPECT_EQ(draw([](QPainter& d) {
                  line(d, {10, 20}, {40, 20}, INK, 3, Cap::square);
              }),
              rect_pixels(9, 19, 41, 21));
    const Pixels round = draw([](QPainter& d) { line(d, {10, 20}, {40, 20}, INK, 6, Cap::round); });
    EXPECT_TRUE(round.count({8, 19}) && round.count({42, 19}));
    EXPECT_FALSE(round.count({6, 19}) || round.count({44, 19}));

    // A slanted line of length 40 and width 4 covers about 160 pixels, all within 2 of
    // the path.
    const double c = std::cos(0.5), s = std::sin(0.5);
    const Pixels slant = draw([&](QPainter& d) {
        line(d, {10, 10}, {10 + 40 * c, 10 + 40 * s}, INK, 4);
    });
    EXPECT_NEAR(double(slant.size()), 160, 8);
    for (auto [x, y] : slant)
        EXPECT_LE(std::fabs(-(x - 10) * s + (y - 10) * c), 2.0) << x << "," << y;
}

TEST(Shapes, PolylineJointsAreRound) {
    const std::vector<QPointF> peak{{10, 40}, {30, 20}, {50, 40}};
    const Pixels joined = draw([&](QPainter& d) { polyline(d, peak, INK, 6); });
    const Pixels apart = draw([&](QPainter& d) {
        line(d, peak[0], peak[1], INK, 6);
        line(d, peak[1], peak[2], INK, 6);
    });
    // The round joint fills the notch above the peak that two separate lines leave.
    EXPECT_TRUE(joined.count({30, 17}));
    EXPECT_FALSE(apart.count({30, 17}));
    EXPECT_FALSE(joined.count({30, 16}));
    for (const auto& p : apart)
        EXPECT_TRUE(joined.count(p));
}

TEST(Shapes, PolygonsCoverCentresInsideTopLeftRule) {
    EXPECT_EQ(draw([](QPainter& d) {
                  fill_polygon(d, {{10, 5}, {40, 5}, {40, 25}, {10, 25}}, INK);
              }),
              rect_pixels(10, 5, 39, 24));
    const Pixels tri = draw([](QPainter& d) { fill_polygon(d, {{5, 5}, {55, 5}, {5, 55}}, INK); });
    EXPECT_NEAR(double(tri.size()), 50 * 50 / 2.0, 30);
    for (auto [x, y] : tri)
        EXPECT_LT(x + y, 60);
}

// The menu's check mark (s = 2): strokes 4 pixels wide through the three points, ends
// cut square at the first and last point.
TEST(Shapes, CheckMarkFollowsItsThreePoints) {
    const Pixels check = draw([](QPainter& d) { _draw_check(d, 20, 30, 2, INK); });
    const QPointF a(20, 36), b(27, 43), c(38, 22);
    for (const QPointF& p : {a + (b - a) * 0.5, b, b + (c - b) * 0.5, c + (b - c) * 0.1})
        EXPECT_TRUE(check.count({int(std::floor(p.x())), int(std::floor(p.y()))}))
            << p.x() << "," << p.y();
    for (auto [x, y] : check) {
        EXPECT_GE(x, 18);
        EXPECT_LE(x, 40);
        EXPECT_GE(y, 20);
        EXPECT_LE(y, 46);
    }
    // Width 4 over a path of about 10 + 24 pixels.
    EXPECT_NEAR(double(check.size()), 4 * (std::hypot(7, 7) + std::hypot(11, 21)), 16);
}
