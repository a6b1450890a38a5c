// The pointer's state machine without a window: a card's buttons and segments as a render
// publishes them, the window's place and size as plain values.
#include "probes.h"
#include "ui/note/card_pointer.h"

#include <QTest>
#include <gtest/gtest.h>

namespace pindrel {
namespace {

// A 340 x 380 card at (100, 100): the close and menu buttons, the note segment.
const std::vector<CardButton> BUTTONS{{Button::close, 960, 69}, {Button::menu, 876, 69}};
const std::vector<CardSegment> SEGMENTS{{NoteMode::note, 279, 150, 495, 228}};

CardUnderPointer card(QPoint corner = {100, 100}, QSize size = {340, 380}, bool glass = false) {
    return {BUTTONS, SEGMENTS, 1.0, size, corner, 40, glass};
}

// Counts the re-layouts and the steps the pointer put into effect.
struct Counted {
    int relayouts = 0;
    int applied = 0;
    CardPointer pointer{[this] { ++relayouts; }};
    CardPointer::Step drag(QPoint screen, const CardUnderPointer& at) {
        return pointer.drag(screen, at, [this](const CardPointer::Step&) { ++applied; });
    }
};

TEST(CardPointer, AMoveFollowsThePointerOverTheScreenEdgesAndEndsAtTheRelease) {
    Counted c;
    const PressTarget press = c.pointer.press({60, 20}, {160, 120}, card());
    EXPECT_EQ(press.kind, PressTarget::move);
    EXPECT_TRUE(c.pointer.dragging());

    struct Case {
        QPoint pointer, corner;
    };
    // Past the top-left edge of the screen and back: negative corners are kept.
    for (const Case& s : {Case{{40, 10}, {-20, -10}}, Case{{-500, -300}, {-560, -320}},
                          Case{{2000, 1500}, {1940, 1480}}}) {
        const CardPointer::Step step = c.drag(s.pointer, card());
        ASSERT_TRUE(step.move_to);
        EXPECT_EQ(*step.move_to, s.corner);
        EXPECT_FALSE(step.resize_to) << "a move keeps the size";
    }
    EXPECT_EQ(c.pointer.release(), CardPointer::Ended::move);
    EXPECT_FALSE(c.pointer.dragging());
    EXPECT_EQ(c.applied, 3);
    EXPECT_EQ(c.relayouts, 0) << "a move lays nothing out on its way";

    // Once released the pointer moves nothing, and a second release ends nothing.
    const CardPointer::Step after = c.drag({10, 10}, card());
    EXPECT_FALSE(after.move_to || after.resize_to);
    EXPECT_EQ(c.pointer.release(), CardPointer::Ended::nothing);
}

TEST(CardPointer, AResizeStopsAtTheSmallestNoteAndLaysOutOnceAfterTheLastStep) {
    Counted c;
    // The resize square's top-left corner at the press.
    ASSERT_EQ(c.pointer.press({314, 354}, {414, 454}, card()).kind, PressTarget::resize);
    struct Case {
        QPoint by;
        QSize size;
    };
    for (const Case& s : {Case{{-200, -300}, {MIN_W, MIN_H}}, Case{{60, 20}, {400, 400}},
                          Case{{-61, 1}, {MIN_W, 381}}, Case{{1, -151}, {341, MIN_H}}}) {
        const CardPointer::Step step = c.drag(QPoint(414, 454) + s.by, card());
        ASSERT_TRUE(step.resize_to);
        EXPECT_EQ(*step.resize_to, s.size) << s.by.x() << "," << s.by.y();
        EXPECT_FALSE(step.move_to) << "the top-left corner stays";
    }
    EXPECT_EQ(c.relayouts, 0) << "put off while the steps come";
    EXPECT_EQ(c.pointer.release(), CardPointer::Ended::resize);
    // The release does not cancel the re-layout of the last step.
    ASSERT_TRUE(QTest::qWaitFor([&] { return c.relayouts > 0; }, 5000));
    EXPECT_EQ(c.relayouts, 1);
    EXPECT_FALSE(probe(c.pointer).relayout_job()->isActive()) << "and no other one follows";
}

TEST(CardPointer, AGlassResizeAndAStoppedPointerLayNothingOutLater) {
    Counted glass;
    glass.pointer.press({330, 370}, {430, 470}, card({100, 100}, {340, 380}, true));
    glass.drag({500, 500}, card({100, 100}, {340, 380}, true));
    EXPECT_EQ(probe(glass.pointer).relayout_job(), nullptr);

    Counted going;
    going.pointer.press({330, 370}, {430, 470}, card());
    going.drag({500, 500}, card());
    ASSERT_NE(probe(going.pointer).relayout_job(), nullptr);
    going.pointer.stop();
    EXPECT_FALSE(probe(going.pointer).relayout_job()->isActive());
    EXPECT_EQ(glass.relayouts + going.relayouts, 0);
}

TEST(CardPointer, HoverChangesOnlyWhenAnotherButtonIsEnteredOrThePointerLeaves) {
    Counted c;
    struct Case {
        QPointF at;
        std::optional<Button> hovered;
        bool changed;
        Qt::CursorShape cursor;
    };
    const Case steps[] = {
        {{60, 30}, std::nullopt, false, Qt::SizeAllCursor},
        {{320, 23}, Button::close, true, Qt::PointingHandCursor},
        {{333, 36}, Button::close, false, Qt::PointingHandCursor}, // the hit square's corner
        {{292, 23}, Button::menu, true, Qt::PointingHandCursor},
        {{120, 60}, std::nullopt, true, Qt::ArrowCursor}, // a segment: no cursor of its own
        {{330, 370}, std::nullopt, false, Qt::SizeFDiagCursor},
    };
    for (const Case& s : steps) {
        const CardPointer::Hover hover = c.pointer.motion(s.at, card());
        EXPECT_EQ(c.pointer.hovered(), s.hovered) << s.at.x() << "," << s.at.y();
        EXPECT_EQ(hover.changed, s.changed) << s.at.x() << "," << s.at.y();
        EXPECT_EQ(hover.cursor, s.cursor) << s.at.x() << "," << s.at.y();
    }
    c.pointer.motion({320, 23}, card());
    EXPECT_TRUE(c.pointer.set_hover(std::nullopt)) << "leaving the card drops the hover";
    EXPECT_FALSE(c.pointer.set_hover(std::nullopt)) << "and once is enough";
    EXPECT_EQ(c.pointer.hovered(), std::nullopt);
}

TEST(CardPointer, PressesOnControlsOrOutsideTheCardStartNoGesture) {
    struct Case {
        QPointF at;
        PressTarget::Kind kind;
    };
    for (const Case& s :
         {Case{{320, 23}, PressTarget::button}, // in the header band
          Case{{165, 76}, PressTarget::segment}, Case{{-1, 20}, PressTarget::ignored},
          Case{{313, 354}, PressTarget::nothing}}) {
        Counted c;
        EXPECT_EQ(c.pointer.press(s.at, QPoint(100, 100) + s.at.toPoint(), card()).kind, s.kind)
            << s.at.x() << "," << s.at.y();
        EXPECT_FALSE(c.pointer.dragging());
        const CardPointer::Step step = c.drag({0, 0}, card());
        EXPECT_FALSE(step.move_to || step.resize_to);
        EXPECT_EQ(c.applied, 0);
        EXPECT_EQ(c.pointer.release(), CardPointer::Ended::nothing);
    }
}

} // namespace
} // namespace pindrel
