// The geometry a card publishes for hit-testing, as properties a press relies on, and the
// sizes of its images.
#include "card_fixture.h"

#include "render/card/pointer_geometry.h"
#include "render/draw/draw.h"

#include <QPainter>

#include <gtest/gtest.h>

using namespace pindrel;
using namespace pindrel::test;

namespace {

// Card sizes from the smallest note to past the width where the ui scale stops growing,
// an odd width among them.
const QSize SIZES[] = {{MIN_W, MIN_H}, {340, 380}, {341, 380}, {420, 300}, {476, 500}, {600, 640}};
const char* const STYLES[] = {"skeuo", "glass", "ink"};

// Window pixels of an image-pixel figure.
double px(double image_px) {
    return image_px / SCALE;
}

QPointF centre(const CardButton& b) {
    return {px(b.cx), px(b.cy)};
}

QPointF centre(const CardSegment& s) {
    return {px(s.left + s.right) / 2, px(s.top + s.bottom) / 2};
}

// A press hits a button first: whatever the header's height, its centre is the button.
TEST(CardGeometry, EachPublishedControlsCentreHitsThatControl) {
    for (const char* style : STYLES)
        for (const QSize size : SIZES) {
            SCOPED_TRACE(testing::Message()
                         << style << " " << size.width() << "x" << size.height());
            const CardState st = card_state(style, "", size.width(), size.height());
            const CardResult card = render_card(st);
            ASSERT_EQ(card.buttons.size(), 4u);
            const Button names[] = {Button::close, Button::menu, Button::plus, Button::pin};
            for (std::size_t i = 0; i < 4; ++i) {
                const CardButton& b = card.buttons[i];
                EXPECT_EQ(b.name, names[i]);
                EXPECT_EQ(hit_button(card.buttons, centre(b), st.u), b.name);
                const PressTarget t =
                    press_target(card.buttons, card.segments, centre(b), st.u, size, size.height());
                EXPECT_EQ(t.kind, PressTarget::button);
                EXPECT_EQ(t.pressed, b.name);
            }
            ASSERT_EQ(card.segments.size(), 2u);
            EXPECT_EQ(card.segments[0].mode, NoteMode::note);
            EXPECT_EQ(card.segments[1].mode, NoteMode::todo);
            for (const CardSegment& s : card.segments) {
                EXPECT_FALSE(hit_button(card.buttons, centre(s), st.u));
                EXPECT_EQ(hit_segment(card.segments, centre(s)), s.mode);
                const PressTarget t =
                    press_target(card.buttons, card.segments, centre(s), st.u, size, size.height());
                EXPECT_EQ(t.kind, PressTarget::segment);
                EXPECT_EQ(t.mode, s.mode);
            }
        }
}

// No two controls share a point, so no press is ambiguous, and none reaches past the card.
TEST(CardGeometry, ControlsLieApartInsideTheCard) {
    for (const QSize size : SIZES) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const CardState st = card_state("skeuo", "", size.width(), size.height());
        const CardResult card = render_card(st);
        const double half = BUTTON_HALF * st.u;
        const QRectF inside(0, 0, size.width(), size.height());
        std::vector<QRectF> boxes;
        for (const CardButton& b : card.buttons)
            boxes.emplace_back(centre(b) - QPointF(half, half), QSizeF(2 * half, 2 * half));
        for (const CardSegment& s : card.segments)
            boxes.emplace_back(QPointF(px(s.left), px(s.top)), QPointF(px(s.right), px(s.bottom)));
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_TRUE(inside.contains(boxes[i])) << i;
            for (std::size_t j = i + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[i].intersects(boxes[j])) << i << " and " << j;
        }
        // The buttons stand in one row from the right edge, the close button outermost;
        // the switch below them, centred on the card (on a half pixel for an odd width),
        // two halves of one size in its band.
        for (std::size_t i = 1; i < card.buttons.size(); ++i) {
            EXPECT_EQ(card.buttons[i].cy, card.buttons[0].cy);
            EXPECT_LT(card.buttons[i].cx, card.buttons[i - 1].cx);
        }
        const CardSegment& note = card.segments[0];
        const CardSegment& todo = card.segments[1];
        EXPECT_GT(px(note.top), px(card.buttons[0].cy) + half);
        EXPECT_DOUBLE_EQ(note.left + todo.right, size.width() * SCALE);
        EXPECT_DOUBLE_EQ(note.right - note.left, todo.right - todo.left);
        EXPECT_EQ(note.top, todo.top);
        EXPECT_EQ(note.bottom, todo.bottom);
        EXPECT_NEAR(px(note.top), SEG_Y * st.u, 1.0 / SCALE);
        EXPECT_NEAR(px(note.bottom), (SEG_Y + SEG_H) * st.u, 1.0 / SCALE);
    }
}

// A wider card is the default card grown by its ui scale, the buttons kept to the right
// edge: every distance divided by the scale is the default card's, to the image pixel.
TEST(CardGeometry, DistancesGrowWithTheUiScale) {
    struct Distances {
        double close_from_right, button_step, button_row, segment_width, segment_gap, switch_top;
    };
    const auto measure = [](const CardState& st) {
        const CardResult card = render_card(st);
        const auto& b = card.buttons;
        const auto& s = card.segments;
        const double u = st.u;
        return Distances{
            (st.w - px(b[0].cx)) / u,       px(b[0].cx - b[1].cx) / u,      px(b[0].cy) / u,
            px(s[0].right - s[0].left) / u, px(s[1].left - s[0].right) / u, px(s[0].top) / u};
    };
    const Distances base = measure(card_state("skeuo", ""));
    for (const QSize size : SIZES) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const CardState st = card_state("skeuo", "", size.width(), size.height());
        const Distances d = measure(st);
        const double within = 0.5 / st.u; // an image pixel of rounding, at either size
        EXPECT_NEAR(d.close_from_right, base.close_from_right, within);
        EXPECT_NEAR(d.button_step, base.button_step, within);
        EXPECT_NEAR(d.button_row, base.button_row, within);
        EXPECT_NEAR(d.segment_width, base.segment_width, within);
        EXPECT_NEAR(d.segment_gap, base.segment_gap, within);
        EXPECT_NEAR(d.switch_top, base.switch_top, within);
    }
}

// What the card publishes is in window pixels times SCALE on every screen and in every
// style: a press lands on the same control whatever the screen's density.
TEST(CardGeometry, PublishedGeometryFollowsNeitherTheScreenNorTheStyle) {
    for (const QSize size : SIZES) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const CardResult base = render_card(card_state("skeuo", "", size.width(), size.height()));
        for (const char* style : STYLES)
            for (const double dpr : {1.0, 1.5, 2.0}) {
                SCOPED_TRACE(testing::Message() << style << " @" << dpr);
                CardState st = card_state(style, "", size.width(), size.height());
                st.dpr = dpr;
                const CardResult card = render_card(st);
                ASSERT_EQ(card.buttons.size(), base.buttons.size());
                for (std::size_t i = 0; i < card.buttons.size(); ++i) {
                    EXPECT_EQ(card.buttons[i].cx, base.buttons[i].cx);
                    EXPECT_EQ(card.buttons[i].cy, base.buttons[i].cy);
                }
                ASSERT_EQ(card.segments.size(), base.segments.size());
                for (std::size_t i = 0; i < card.segments.size(); ++i) {
                    EXPECT_EQ(card.segments[i].left, base.segments[i].left);
                    EXPECT_EQ(card.segments[i].top, base.segments[i].top);
                    EXPECT_EQ(card.segments[i].right, base.segments[i].right);
                    EXPECT_EQ(card.segments[i].bottom, base.segments[i].bottom);
                }
            }
    }
}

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

        const CardResult full = render_card_full(st);
        EXPECT_EQ(full.image.width(), c.w * 3);
        EXPECT_EQ(full.image.height(), c.h * 3);
    }
}

TEST(CardImage, DegenerateSizesStillRender) {
    for (const char* style : {"skeuo", "glass", "ink"}) {
        CardState st = card_state(style, "", 2, 1);
        // Three pixels a unit would make this 6 x 3, but the full-size image is raised to 8 a
        // side; the finished card keeps the note's own 2 x 1.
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
        // Sized from the rendered card, not from the case: the 2 x 1 note comes out at 8 x 8, and
        // the loop below reads both images at the same points.
        QImage shape(card.size(), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixels are compared.
            QPainter d;
            begin_replace_painter(d, shape);
            fill_rounded_rect(d, {0, 0, double(card.width()), double(card.height())}, RADIUS * 3,
                              Qt::white);
        }
        // Mismatches are counted, so that a wrong shape gives one failure rather than one for each
        // of up to 1,162,800 pixels.
        int wrong = 0;
        for (int y = 0; y < card.height(); ++y)
            for (int x = 0; x < card.width(); ++x)
                wrong += qAlpha(card.pixel(x, y)) != qAlpha(shape.pixel(x, y));
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
