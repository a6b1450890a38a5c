// Where a press, a hover or a drag lands on a card, from the geometry a render published.
#include "render/card/pointer_geometry.h"

#include <gtest/gtest.h>

using namespace pindrel;

namespace {

constexpr int HEADER_H = 40;
const QSize DEFAULT_SIZE(340, 380);

// What a 340 x 380 card publishes (image pixels).
const std::vector<CardButton> BUTTONS = {{Button::close, 960, 69},
                                         {Button::menu, 876, 69},
                                         {Button::plus, 792, 69},
                                         {Button::pin, 708, 69}};
const std::vector<CardSegment> SEGMENTS = {{NoteMode::note, 279, 150, 495, 228},
                                           {NoteMode::todo, 525, 150, 741, 228}};

struct PressCase {
    QPointF pos;
    PressTarget::Kind kind;
    const char* name;
};

// The button or segment a press hit, by its stored name; "" for the other kinds.
std::string target_name(const PressTarget& t) {
    static const char* buttons[] = {"close", "menu", "plus", "pin"};
    if (t.kind == PressTarget::button)
        return buttons[int(t.pressed)];
    if (t.kind == PressTarget::segment)
        return std::string(mode_name(t.mode));
    return "";
}

const char* kind_name(PressTarget::Kind k) {
    static const char* names[] = {"ignored", "button", "segment", "move", "resize", "nothing"};
    return names[k];
}

TEST(PressTarget, DefaultCardAtItsBoundaries) {
    const PressCase cases[] = {
        // The close button's hit square is 13 pixels each side of (320, 23), edges included.
        {{333, 36}, PressTarget::button, "close"},
        {{307, 10}, PressTarget::button, "close"},
        {{334, 23}, PressTarget::move, ""}, // beside it, still in the header band
        {{279, 23}, PressTarget::button, "menu"},
        {{278.5, 23}, PressTarget::move, ""},
        {{236, 23}, PressTarget::button, "pin"},
        {{264, 23}, PressTarget::button, "plus"},
        // Segment edges come from image pixels divided exactly: (93, 50, 165, 76).
        {{165, 76}, PressTarget::segment, "note"},
        {{93, 50}, PressTarget::segment, "note"},
        {{175, 50}, PressTarget::segment, "todo"},
        {{170, 60}, PressTarget::nothing, ""}, // the gap between the two
        {{165, 76.5}, PressTarget::nothing, ""},
        // The header band ends above y = 40.
        {{50, 39}, PressTarget::move, ""},
        {{50, 39.9}, PressTarget::move, ""},
        {{50, 40}, PressTarget::nothing, ""},
        {{0, 0}, PressTarget::move, ""},
        // The resize square is the last 26 pixels each way.
        {{314, 354}, PressTarget::resize, ""},
        {{339, 379}, PressTarget::resize, ""},
        {{313, 354}, PressTarget::nothing, ""},
        {{314, 353}, PressTarget::nothing, ""},
        // Negative positions (a grab outside the window) do nothing, not even in the band.
        {{-1, 20}, PressTarget::ignored, ""},
        {{50, -0.5}, PressTarget::ignored, ""},
    };
    for (const PressCase& c : cases) {
        const PressTarget t = press_target(BUTTONS, SEGMENTS, c.pos, 1.0, DEFAULT_SIZE, HEADER_H);
        EXPECT_STREQ(kind_name(t.kind), kind_name(c.kind)) << c.pos.x() << "," << c.pos.y();
        EXPECT_EQ(target_name(t), c.name) << c.pos.x() << "," << c.pos.y();
    }
}

TEST(PressTarget, ButtonsWinOverTheBandAndReachBelowItAtTheLargestScale) {
    // At u = 1.4 (476 wide) the close centre is (455, 32) and its half-size 18.2.
    const std::vector<CardButton> big = {{Button::close, 1365, 96}};
    const QSize size(476, 500);
    const PressTarget in_band = press_target(big, {}, {455, 20}, 1.4, size, HEADER_H);
    EXPECT_EQ(in_band.kind, PressTarget::button);
    const PressTarget below_band = press_target(big, {}, {455, 50.1}, 1.4, size, HEADER_H);
    EXPECT_EQ(below_band.kind, PressTarget::button);
    EXPECT_EQ(below_band.pressed, Button::close);
    EXPECT_EQ(press_target(big, {}, {455, 50.3}, 1.4, size, HEADER_H).kind, PressTarget::nothing);
    // The half-size follows the scale given, not the one the centres were drawn at.
    EXPECT_EQ(press_target(big, {}, {455, 46}, 1.0, size, HEADER_H).kind, PressTarget::nothing);
}

TEST(PressTarget, NothingPublishedYetLeavesOnlyTheBandAndTheCorner) {
    EXPECT_EQ(press_target({}, {}, {333, 45}, 1.0, DEFAULT_SIZE, HEADER_H).kind,
              PressTarget::nothing);
    EXPECT_EQ(press_target({}, {}, {320, 23}, 1.0, DEFAULT_SIZE, HEADER_H).kind, PressTarget::move);
    EXPECT_EQ(press_target({}, {}, {320, 370}, 1.0, DEFAULT_SIZE, HEADER_H).kind,
              PressTarget::resize);
}

TEST(CursorAt, ResizeCornerThenButtonThenBand) {
    EXPECT_EQ(cursor_at({330, 370}, false, DEFAULT_SIZE, HEADER_H), Qt::SizeFDiagCursor);
    EXPECT_EQ(cursor_at({330, 370}, true, DEFAULT_SIZE, HEADER_H), Qt::SizeFDiagCursor);
    EXPECT_EQ(cursor_at({320, 23}, true, DEFAULT_SIZE, HEADER_H), Qt::PointingHandCursor);
    EXPECT_EQ(cursor_at({320, 23}, false, DEFAULT_SIZE, HEADER_H), Qt::SizeAllCursor);
    EXPECT_EQ(cursor_at({120, 60}, false, DEFAULT_SIZE, HEADER_H), Qt::ArrowCursor); // a segment
    EXPECT_EQ(cursor_at({50, 40}, false, DEFAULT_SIZE, HEADER_H), Qt::ArrowCursor);
}

TEST(Resized, GrowsWithThePointerAndStopsAtTheMinimum) {
    const QSize start(340, 380);
    const QPoint from(500, 500);
    const QSize minimum(280, 230);
    struct Case {
        QPoint to;
        QSize size;
    };
    const Case cases[] = {
        {{500, 500}, {340, 380}},   {{560, 520}, {400, 400}}, {{300, 200}, {280, 230}},
        {{-5000, 500}, {280, 380}}, {{500, 349}, {340, 230}}, {{441, 351}, {281, 231}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resized(start, from, c.to, minimum), c.size) << c.to.x() << "," << c.to.y();
}

} // namespace
