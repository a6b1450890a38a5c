// Drawing one to-do row: the box, the check mark, the text with its strike-through and
// the delete glyph, read back from the pixels at the places the geometry gives.
#include "core/look/catalog.h"
#include "render/draw/image_font.h"
#include "render/draw/raster.h"
#include "render/todo/row_renderer.h"

#include <QFontMetricsF>
#include <QImage>
#include <climits>
#include <gtest/gtest.h>

namespace pindrel::test {
namespace {

QColor hex(const char* colour) {
    return QColor(QString::fromLatin1(colour));
}

QColor rgb_at(const QImage& img, int x, int y) {
    const QColor c = img.pixelColor(x, y);
    return QColor(c.red(), c.green(), c.blue());
}

RowState yellow_row(const QString& text, bool done, bool hover) {
    const Style& style = style_or_default("skeuo");
    RowState s;
    s.text = text;
    s.done = done;
    s.hover = hover;
    s.w = 296;
    s.pal = style.find_palette("yellow");
    s.decor = style.decor;
    s.font_family = style.font;
    s.u = 1.0;
    s.row_px = style.row_px;
    return s;
}

// Columns of `img` in rows [top, bottom] whose colour is none of `background`: the ink.
std::pair<int, int> ink_columns(const QImage& img, int left, int right, int top, int bottom,
                                const std::vector<QColor>& background) {
    int first = INT_MAX, last = INT_MIN;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const QColor c = rgb_at(img, x, y);
            if (std::find(background.begin(), background.end(), c) == background.end()) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    return {first, last};
}

TEST(RowRender, GeometryAtScaleOneHasTheWorkedValues) {
    const RowGeometry g = row_geometry(yellow_row("x", false, false));
    EXPECT_EQ(g.W, 888);
    EXPECT_EQ(g.H, 126);
    EXPECT_EQ(g.cx, 78);
    EXPECT_EQ(g.cy, 63);
    EXPECT_EQ(g.r, 27);
    EXPECT_EQ(g.stroke, 6);
    EXPECT_EQ(g.tick[0], QPointF(66, 63));
    EXPECT_EQ(g.tick[1], QPointF(75, 75));
    EXPECT_EQ(g.tick[2], QPointF(93, 51));
    EXPECT_EQ(g.text_x, 150);
    EXPECT_EQ(g.avail, 594);
    EXPECT_EQ(g.del_x, 888 - 78);
    EXPECT_EQ(g.del_px, 45);
    EXPECT_EQ(g.text_px, 48);
}

TEST(RowRender, OpenRowHasItsBoxAndAnOpenCircle) {
    const QImage img = draw_row(yellow_row("牛奶", false, false));
    const QColor row = hex("#FFFDF2"), outline = hex("#F4EDD2"), dim = hex("#A08C55");
    // Outside the box and in its rounded corners nothing is drawn.
    EXPECT_EQ(img.pixelColor(5, 63).alpha(), 0);
    EXPECT_EQ(img.pixelColor(6, 9).alpha(), 0);
    EXPECT_EQ(img.pixelColor(440, 8).alpha(), 0);
    EXPECT_EQ(img.pixelColor(440, 118).alpha(), 0);
    EXPECT_EQ(img.pixelColor(883, 63).alpha(), 0);
    // Outline 3 wide inside the box, then the fill.
    for (int x : {6, 8, 880, 882})
        EXPECT_EQ(rgb_at(img, x, 63), outline) << x;
    EXPECT_EQ(rgb_at(img, 440, 9), outline);
    EXPECT_EQ(rgb_at(img, 440, 11), outline);
    EXPECT_EQ(rgb_at(img, 440, 117), outline);
    EXPECT_EQ(rgb_at(img, 879, 63), row);
    EXPECT_EQ(rgb_at(img, 9, 63), row);
    EXPECT_EQ(rgb_at(img, 440, 12), row);
    EXPECT_EQ(img.pixelColor(9, 63).alpha(), 255);
    // The circle of radius 27 round (78, 63), outlined 6 wide in `dim`, open inside.
    for (int x : {51, 56, 100, 105})
        EXPECT_EQ(rgb_at(img, x, 63), dim) << x;
    EXPECT_EQ(rgb_at(img, 78, 36), dim);
    EXPECT_EQ(rgb_at(img, 78, 41), dim);
    for (auto [x, y] : {std::pair{50, 63}, {57, 63}, {99, 63}, {106, 63}, {78, 42}, {78, 63}})
        EXPECT_EQ(rgb_at(img, x, y), row) << x << "," << y;
    // No delete glyph without the pointer.
    const auto [first, last] = ink_columns(img, 760, 860, 20, 105, {row});
    EXPECT_EQ(first, INT_MAX);
}

TEST(RowRender, DoneRowHasTheFilledDiscTickDimTextAndStrikeThrough) {
    const QImage img = draw_row(yellow_row("HH 牛奶", true, false));
    const QColor fill = hex("#F3E8C4"), accent = hex("#F0A83B"), tick = hex("#FFFFFF");
    EXPECT_EQ(rgb_at(img, 300, 20), fill);
    // The disc: filled to its rim, the tick through the three points.
    for (auto [x, y] : {std::pair{51, 63}, {105, 63}, {78, 36}, {78, 63}, {78, 88}})
        EXPECT_EQ(rgb_at(img, x, y), accent) << x << "," << y;
    EXPECT_EQ(rgb_at(img, 50, 63), fill);
    for (auto [x, y] : {std::pair{75, 75}, {70, 69}, {84, 63}, {90, 55}})
        EXPECT_EQ(rgb_at(img, x, y), tick) << x << "," << y;
    // Text in #9F926C where its strokes cover a pixel fully, above the strike-through.
    int full = 0;
    for (int y = 30; y < 58; ++y)
        for (int x = 150; x < 330; ++x)
            full += rgb_at(img, x, y) == hex("#9F926C");
    EXPECT_GT(full, 20);
    // The strike-through: 6 rows round cy, from x = 150 as long as the text's advance.
    const QFont& font = image_font("楷体", 48);
    const int end = 150 + int(QFontMetricsF(font).horizontalAdvance(QStringLiteral("HH 牛奶")));
    const QColor strike = hex("#938660");
    for (int y = 60; y <= 65; ++y) {
        EXPECT_EQ(rgb_at(img, 150, y), strike) << y;
        EXPECT_EQ(rgb_at(img, end - 1, y), strike) << y;
    }
    EXPECT_NE(rgb_at(img, 149, 63), strike);
    EXPECT_NE(rgb_at(img, end + 1, 63), strike);
    EXPECT_NE(rgb_at(img, 160, 59), strike);
    EXPECT_NE(rgb_at(img, 160, 66), strike);
}

TEST(RowRender, TextStartsAtItsLeftEdgeAndIsCentredOnTheRow) {
    const QColor row = hex("#FFFDF2");
    const QImage img = draw_row(yellow_row("HH", false, false));
    const auto [first, last] = ink_columns(img, 106, 870, 12, 113, {row});
    EXPECT_GE(first, 150);
    EXPECT_LE(first, 160);
    // Vertically the ink is centred on cy = 63.
    int top = INT_MAX, bottom = INT_MIN;
    for (int y = 12; y < 114; ++y)
        for (int x = first; x <= last; ++x)
            if (rgb_at(img, x, y) != row) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_NEAR((top + bottom + 1) / 2.0, 63, 1.0);
}

TEST(RowRender, HoverLightensOpenRowsShowsTheDeleteGlyphAndKeepsDoneFill) {
    const QColor accent = hex("#F0A83B");
    struct Case {
        bool done;
        const char* fill;
    };
    for (const Case c : {Case{false, "#FFF9E1"}, Case{true, "#F3E8C4"}}) {
        const QImage img = draw_row(yellow_row("牛奶", c.done, true));
        EXPECT_EQ(rgb_at(img, 300, 20), hex(c.fill)) << c.done;
        EXPECT_EQ(rgb_at(img, 7, 63), hex("#F4EDD2"));
        // The "×" in `accent`, its ink centred on (W - 78, cy).
        const auto [first, last] = ink_columns(img, 760, 860, 20, 105, {hex(c.fill)});
        ASSERT_NE(first, INT_MAX) << c.done;
        EXPECT_NEAR((first + last + 1) / 2.0, 810, 1.5);
        int exact = 0;
        for (int y = 40; y < 86; ++y)
            for (int x = first; x <= last; ++x)
                exact += rgb_at(img, x, y) == accent;
        EXPECT_GT(exact, 0) << c.done;
    }
}

TEST(RowRender, GlassRowsTakeTheirOutlineFromTheBottomColour) {
    const Style& glass = style_or_default("glass");
    RowState s = yellow_row("x", false, false);
    s.pal = glass.find_palette("light");
    s.decor = glass.decor;
    const QImage img = draw_row(s);
    EXPECT_EQ(rgb_at(img, 7, 63), hex("#FAFCFE"));
    EXPECT_EQ(rgb_at(img, 300, 20), hex("#F7FBFF"));
}

TEST(RowRender, LengthsFollowTheUiScale) {
    // The smallest note: cx = 64, r = 22, strokes 4 wide, text at 123.
    RowState s = yellow_row("HH", false, false);
    s.u = 280.0 / 340.0;
    const RowGeometry g = row_geometry(s);
    EXPECT_EQ(g.cx, 64);
    EXPECT_EQ(g.r, 22);
    EXPECT_EQ(g.stroke, 4);
    EXPECT_EQ(g.text_x, 123);
    EXPECT_EQ(g.text_px, 39);
    const QImage img = draw_row(s);
    const QColor dim = hex("#A08C55"), row = hex("#FFFDF2");
    EXPECT_EQ(rgb_at(img, 42, 63), dim);
    EXPECT_EQ(rgb_at(img, 45, 63), dim);
    EXPECT_EQ(rgb_at(img, 46, 63), row);
    // Glass rows are 15 pixels before the scale, at least 11 after it.
    s.row_px = 15;
    s.u = 1.4;
    EXPECT_EQ(row_geometry(s).text_px, 63);
    s.u = 0.5;
    EXPECT_EQ(row_geometry(s).text_px, 33);
}

TEST(RowRender, RenderedRowIsTheDownsampledDrawing) {
    RowState s = yellow_row("牛奶", false, true);
    const QImage small = _render_row(s);
    ASSERT_EQ(small.size(), QSize(296, 42));
    EXPECT_EQ(small.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(small.pixelColor(0, 0).alpha(), 0); // the corners stay see-through
    EXPECT_EQ(small.pixelColor(150, 6).alpha(), 255);
    const QColor fill = small.pixelColor(150, 6);
    EXPECT_NEAR(fill.red(), 0xFF, 1);
    EXPECT_NEAR(fill.green(), 0xF9, 1);
    EXPECT_NEAR(fill.blue(), 0xE1, 1);
    // On a screen with two device pixels per window pixel the image has twice as many.
    s.dpr = 2.0;
    const QImage sharp = _render_row(s);
    EXPECT_EQ(sharp.size(), QSize(592, 84));
    EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
}

TEST(RowRender, ScalingOnlyTheContentGivesTheWholeDownsample) {
    // Rows reuse the scaled-down box and scale again only around what is drawn in it.
    const Style& glass = style_or_default("glass");
    const QString long_text = QString(60, QChar(0x725B));
    struct Case {
        QString text;
        bool done, hover;
        int w;
        double u;
    };
    const Case cases[] = {
        {"牛奶", false, false, 296, 1.0},
        {"牛奶", true, true, 296, 1.0},
        {long_text, true, true, 296, 1.0},
        {"", false, true, 296, 1.0},
        {"a b c", false, false, 236, 280.0 / 340},
        {long_text, false, true, 756, 1.4},
        {"x", true, true, 40, 1.0},
    };
    for (const Case& c : cases) {
        for (const bool glassy : {false, true}) {
            RowState s = yellow_row(c.text, c.done, c.hover);
            s.w = c.w;
            s.u = c.u;
            if (glassy) {
                s.pal = glass.find_palette("dusk");
                s.decor = glass.decor;
                s.font_family = glass.font;
            }
            const QImage whole = lanczos_resize(draw_row(s), c.w, ROW_H);
            EXPECT_EQ(_render_row(s), whole) << c.text.size() << " " << c.w << " " << glassy;
        }
    }
}

} // namespace
} // namespace pindrel::test
