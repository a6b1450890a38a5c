// The geometry a card publishes for hit-testing, and the sizes of its images.
#include "card_fixture.h"

#include "render/draw/draw.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace pindrel;
using namespace pindrel::test;

namespace {

struct GeometryCase {
    int w, h;
    int button_cy;
    int button_cx[4]; // close, menu, plus, pin
    double note[4], todo[4];
};

class CardGeometry : public testing::TestWithParam<GeometryCase> {};

TEST_P(CardGeometry, ButtonsAndSegmentsInImagePixels) {
    const GeometryCase& g = GetParam();
    for (const char* style : {"skeuo", "glass", "ink"}) {
        SCOPED_TRACE(style);
        CardState st = card_state(style, "", g.w, g.h);
        const CardResult card = render_card(st);

        ASSERT_EQ(card.buttons.size(), 4u);
        const Button names[] = {Button::close, Button::menu, Button::plus, Button::pin};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(card.buttons[i].name, names[i]);
            EXPECT_EQ(card.buttons[i].cx, g.button_cx[i]) << i;
            EXPECT_EQ(card.buttons[i].cy, g.button_cy) << i;
        }
        ASSERT_EQ(card.segments.size(), 2u);
        const CardSegment& note = card.segments[0];
        const CardSegment& todo = card.segments[1];
        EXPECT_EQ(note.mode, NoteMode::note);
        EXPECT_EQ(todo.mode, NoteMode::todo);
        EXPECT_DOUBLE_EQ(note.left, g.note[0]);
        EXPECT_DOUBLE_EQ(note.top, g.note[1]);
        EXPECT_DOUBLE_EQ(note.right, g.note[2]);
        EXPECT_DOUBLE_EQ(note.bottom, g.note[3]);
        EXPECT_DOUBLE_EQ(todo.left, g.todo[0]);
        EXPECT_DOUBLE_EQ(todo.top, g.todo[1]);
        EXPECT_DOUBLE_EQ(todo.right, g.todo[2]);
        EXPECT_DOUBLE_EQ(todo.bottom, g.todo[3]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, CardGeometry,
    testing::Values(
        GeometryCase{
            340, 380, 69, {960, 876, 792, 708}, {279, 150, 495, 228}, {525, 150, 741, 228}},
        GeometryCase{
            280, 230, 56, {791, 722, 653, 584}, {231, 123, 408, 187}, {432, 123, 609, 187}},
        // An odd width leaves the switch on a half pixel.
        GeometryCase{341,
                     380,
                     69,
                     {963, 879, 795, 711},
                     {280.5, 150, 496.5, 228},
                     {526.5, 150, 742.5, 228}}));

TEST(CardImage, SizesBeforeAndAfterTheDownsample) {
    struct Case {
        int w, h;
        double dpr;
        int iw, ih;
    };
    for (const Case& c : {Case{340, 380, 1.0, 340, 380}, Case{280, 230, 1.0, 280, 230},
                          Case{340, 380, 2.0, 680, 760}, Case{341, 231, 1.5, 512, 347}}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " @" << c.dpr);
        CardState st = card_state("skeuo", "yellow", c.w, c.h);
        st.dpr = c.dpr;
        const CardResult card = render_card(st);
        EXPECT_EQ(card.image.width(), c.iw);
        EXPECT_EQ(card.image.height(), c.ih);
        EXPECT_DOUBLE_EQ(card.image.devicePixelRatio(), c.dpr);
        // The published geometry does not follow the screen's density.
        EXPECT_EQ(card.buttons[0].cx, int(c.w * 3) - Pn(20, st.u, 3));

        const CardResult full = render_card_full(st);
        EXPECT_EQ(full.image.width(), c.w * 3);
        EXPECT_EQ(full.image.height(), c.h * 3);
    }
}

TEST(CardImage, DegenerateSizesStillRender) {
    for (const char* style : {"skeuo", "glass", "ink"}) {
        CardState st = card_state(style, "", 2, 1);
        EXPECT_EQ(render_card_full(st).image.size(), QSize(8, 8)) << style;
        EXPECT_EQ(render_card(st).image.size(), QSize(2, 1)) << style;
    }
    CardState none; // no style or palette: the fall-backs
    EXPECT_EQ(render_card(none).image.size(), QSize(340, 380));
}

TEST(CardImage, DownsampledCardIsOpaqueInsideAndClearInTheCorners) {
    const CardResult card = render_card(card_state("ink", "rice"));
    const QImage& img = card.image;
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(img.pixel(339, 379)), 0);
    EXPECT_EQ(qAlpha(img.pixel(170, 190)), 255);
    EXPECT_EQ(qAlpha(img.pixel(0, 190)), 255);
    // Along a rounded corner the downsample leaves partly transparent pixels.
    bool partial = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            partial = partial || (qAlpha(img.pixel(x, y)) > 0 && qAlpha(img.pixel(x, y)) < 255);
    EXPECT_TRUE(partial);
}

// The full-size card's alpha is exactly the rounded rectangle the fill primitive paints
// over the card's box, one pixel past its right and bottom edges, at every size.
TEST(CardImage, FullSizeAlphaIsThePaintedRoundedRectangle) {
    for (const QSize size : {QSize(340, 380), QSize(280, 230), QSize(341, 231), QSize(2, 1)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QImage card =
            render_card_full(card_state("skeuo", "", size.width(), size.height())).image;
        QImage shape(card.size(), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            QPainter d;
            begin_replace_painter(d, shape);
            fill_rounded_rect(d, {0, 0, double(card.width()), double(card.height())}, RADIUS * 3,
                              Qt::white);
        }
        int wrong = 0;
        for (int y = 0; y < card.height(); ++y)
            for (int x = 0; x < card.width(); ++x)
                wrong += qAlpha(card.pixel(x, y)) != qAlpha(shape.pixel(x, y));
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
