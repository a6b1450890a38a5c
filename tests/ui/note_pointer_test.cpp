// Pointer input on a note's card, through Qt's own event path: hover and its
// renders, the buttons, the segments, moving, resizing and the delayed re-layout.
#include "app_fixture.h"
#include "probes.h"
#include "ui/note/card_surface.h"
#include "ui/todo/todo_canvas.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>

namespace pindrel::test {
namespace {

class PointerTest : public AppFixture {
protected:
    NoteWindow& open(const std::string& records) {
        store_notes(Json::parse(records));
        start();
        for (const auto& [id, window] : app->windows)
            EXPECT_TRUE(wait_for([w = window] { return !probe(*w).first_layout_pending(); }));
        return note(0);
    }

    // Positions are the window's own; Qt adds the window's place for the screen.
    static void move(NoteWindow& n, QPoint at) { QTest::mouseMove(n.window()->windowHandle(), at); }
    static void press(NoteWindow& n, QPoint at) {
        QTest::mousePress(n.window()->windowHandle(), Qt::LeftButton, {}, at);
    }
    static void release(NoteWindow& n, QPoint at) {
        QTest::mouseRelease(n.window()->windowHandle(), Qt::LeftButton, {}, at);
    }
    static void click(NoteWindow& n, QPoint at) {
        press(n, at);
        release(n, at);
    }
    // Moves the held pointer to a screen position, wherever the window is by then.
    void drag_to(NoteWindow& n, QPoint screen) {
        pointer = screen;
        move(n, screen - n.window()->pos());
    }
    // Releases where the pointer is, so that Qt adds no motion of its own.
    void release_here(NoteWindow& n) { release(n, pointer - n.window()->pos()); }

    static Qt::CursorShape cursor(NoteWindow& n) { return card_surface(n)->cursor().shape(); }

    const Json& stored(std::size_t index) {
        stored_copy = stored_notes().value_or(Json::array());
        return stored_copy.at(index);
    }
    Json stored_copy;
    QPoint pointer;
};

const char* ONE_NOTE = R"([{"id": 1, "text": "x", "x": 100, "y": 100, "w": 340, "h": 380}])";

TEST_F(PointerTest, HoverRendersOncePerButtonEnteredAndOnceOnLeaving) {
    NoteWindow& n = open(ONE_NOTE);
    move(n, {60, 30}); // the header, beside the buttons
    EXPECT_EQ(cursor(n), Qt::SizeAllCursor);
    const int before = probe(n).render_count();

    struct Step {
        QPoint at;
        std::optional<Button> hover;
        int renders; // since `before`
        Qt::CursorShape shape;
    };
    const Step steps[] = {
        {{320, 23}, Button::close, 1, Qt::PointingHandCursor},
        {{330, 33}, Button::close, 1, Qt::PointingHandCursor}, // still inside: nothing drawn
        {{307, 10}, Button::close, 1, Qt::PointingHandCursor},
        {{292, 23}, Button::menu, 2, Qt::PointingHandCursor},
        {{200, 30}, std::nullopt, 3, Qt::SizeAllCursor},
        {{120, 60}, std::nullopt, 3, Qt::ArrowCursor}, // a segment: no cursor of its own
        {{330, 370}, std::nullopt, 3, Qt::SizeFDiagCursor},
        {{20, 200}, std::nullopt, 3, Qt::ArrowCursor},
        {{236, 23}, Button::pin, 4, Qt::PointingHandCursor},
    };
    for (const Step& s : steps) {
        move(n, s.at);
        EXPECT_EQ(n.hovered_button(), s.hover) << s.at.x() << "," << s.at.y();
        EXPECT_EQ(probe(n).render_count() - before, s.renders) << s.at.x() << "," << s.at.y();
        EXPECT_EQ(cursor(n), s.shape) << s.at.x() << "," << s.at.y();
    }

    // Onto the body editor, which lies over the card: the card is left, once.
    move(n, body_editor(n)->geometry().center());
    EXPECT_EQ(n.hovered_button(), std::nullopt);
    EXPECT_EQ(probe(n).render_count() - before, 5);
    move(n, body_editor(n)->geometry().center() + QPoint(5, 5));
    EXPECT_EQ(probe(n).render_count() - before, 5);
    EXPECT_TRUE(writes.empty()); // hovering changes nothing stored
}

TEST_F(PointerTest, MovingByTheHeaderFollowsThePointerAndStoresThePlaceOnRelease) {
    NoteWindow& n = open(ONE_NOTE);
    const int renders = probe(n).render_count();
    press(n, {60, 20});
    EXPECT_TRUE(probe(n).dragging());
    const QPoint grab = QPoint(100, 100) + QPoint(60, 20);

    // Over the top-left edge of the screen: negative places are allowed.
    for (const QPoint by : {QPoint(15, 7), QPoint(300, 200), QPoint(-160, -110)}) {
        drag_to(n, grab + by);
        EXPECT_EQ(n.window()->pos(), QPoint(100, 100) + by);
        EXPECT_EQ(n.window()->size(), QSize(340, 380));
    }
    EXPECT_EQ(probe(n).render_count(), renders) << "a move draws nothing until it ends";
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(n.hovered_button(), std::nullopt); // motion with the button held is no hover

    release_here(n);
    EXPECT_FALSE(probe(n).dragging());
    EXPECT_FALSE(probe(n).drag());
    ASSERT_EQ(writes.size(), 1u);
    const Json& r = stored(0);
    EXPECT_EQ(r["x"], -60);
    EXPECT_EQ(r["y"], -10);
    EXPECT_EQ(r["w"], 340);
    EXPECT_EQ(r["h"], 380);

    // The next drag starts afresh from where the window is now.
    press(n, {10, 10});
    drag_to(n, QPoint(-50, 0) + QPoint(20, 30));
    release(n, {10, 10}); // where the pointer is: the grab point of the header
    EXPECT_EQ(n.window()->pos(), QPoint(-40, 20));
    EXPECT_EQ(stored(0)["x"], -40);
}

TEST_F(PointerTest, APressInTheBandWithoutMotionStillStoresTheGeometry) {
    // A record without a place opens at the default one and gets it only now.
    NoteWindow& n = open(R"([{"id": 3, "text": "x", "w": 100}])");
    click(n, {150, 39});
    ASSERT_EQ(writes.size(), 1u);
    const Json& r = stored(0);
    EXPECT_EQ(r["x"], 120 + 28 * 3);
    EXPECT_EQ(r["y"], 100 + 32 * 3);
    EXPECT_EQ(r["w"], 280);
    EXPECT_EQ(r["h"], 380);

    // Just below the band nothing starts, so nothing is stored.
    click(n, {150, 40});
    EXPECT_EQ(writes.size(), 1u);
}

TEST_F(PointerTest, ResizingFromTheCornerKeepsTheCornerAndStopsAtTheMinimum) {
    NoteWindow& n = open(ONE_NOTE);
    const QRect body_before = body_editor(n)->geometry();
    const QSize size_before = n.window()->size();
    const QPoint grab = QPoint(100, 100) + QPoint(330, 370);
    press(n, {330, 370});
    EXPECT_TRUE(probe(n).dragging());
    struct Step {
        QPoint by;
        QSize size;
    };
    for (const Step& s : {Step{{-200, -300}, {280, 230}}, Step{{60, 20}, {400, 400}},
                          Step{{-100, 50}, {280, 430}}, Step{{1, -500}, {341, 230}}}) {
        drag_to(n, grab + s.by);
        EXPECT_EQ(n.window()->size(), s.size) << s.by.x() << "," << s.by.y();
        EXPECT_EQ(n.window()->pos(), QPoint(100, 100));
    }
    drag_to(n, grab + QPoint(120, 80));
    release_here(n);
    ASSERT_EQ(writes.size(), 1u);
    const Json& r = stored(0);
    EXPECT_EQ(r["x"], 100);
    EXPECT_EQ(r["y"], 100);
    EXPECT_EQ(r["w"], 460);
    EXPECT_EQ(r["h"], 460);
    // The body follows the new size.
    const QSize grown = QSize(460, 460) - size_before;
    EXPECT_EQ(body_editor(n)->geometry(),
              body_before.adjusted(0, 0, grown.width(), grown.height()));
}

TEST_F(PointerTest, PaperAndInkLayOutAgain40msAfterTheLastResizeStepGlassNever) {
    for (const std::string style : {"skeuo", "ink", "glass"}) {
        SCOPED_TRACE(style);
        NoteWindow& n = open(R"([{"id": 1, "x": 100, "y": 100, "style": ")" + style + R"("}])");
        const QPoint grab = QPoint(100, 100) + QPoint(330, 370);
        press(n, {330, 370});
        drag_to(n, grab + QPoint(5, 5));
        if (style == "glass") {
            for (int i = 1; i <= 5; ++i)
                drag_to(n, grab + QPoint(5 + i, 5));
            release_here(n);
            ASSERT_TRUE(run_timers_due_within(CardPointer::RELAYOUT_MS));
            EXPECT_TRUE(!probe(n).relayout_job() || !probe(n).relayout_job()->isActive());
            app.reset();
            continue;
        }
        ASSERT_NE(probe(n).relayout_job(), nullptr);
        QSignalSpy fired(probe(n).relayout_job(), &QTimer::timeout);
        QElapsedTimer since_last;
        since_last.start();
        qint64 longest_gap = 0;
        // Steps closer together than the delay keep putting the re-layout off.
        for (int i = 1; i <= 5; ++i) {
            // Until part of the delay has run, so that the step has something to put off.
            ASSERT_TRUE(wait_for([&] {
                return probe(n).relayout_job()->remainingTime() <= CardPointer::RELAYOUT_MS - 5;
            }));
            drag_to(n, grab + QPoint(5 + 2 * i, 5 + i));
            longest_gap = std::max(longest_gap, since_last.restart());
        }
        if (longest_gap < CardPointer::RELAYOUT_MS * 9 / 10) { // else the machine stalled
            EXPECT_EQ(fired.count(), 0) << "longest gap " << longest_gap << " ms";
        }
        EXPECT_TRUE(probe(n).relayout_job()->isActive());
        const int before_release = fired.count();
        // The release does not cancel it.
        release_here(n);
        ASSERT_TRUE(wait_for([&] { return fired.count() == before_release + 1; }, 1000));
        // Coarse timers may fire up to 5 % early.
        EXPECT_GE(since_last.elapsed(), CardPointer::RELAYOUT_MS * 95 / 100);
        ASSERT_TRUE(run_timers_due_within(CardPointer::RELAYOUT_MS));
        EXPECT_EQ(fired.count(), before_release + 1);
        app.reset();
    }
}

TEST_F(PointerTest, TheGlassRefreshLeavesANoteAloneWhileItIsMoved) {
    NoteWindow& n = open(R"([{"id": 1, "x": 100, "y": 100, "style": "glass"}])");
    // A screen that changes at every read, so that every refresh has something to draw.
    int reads = 0;
    probe(n).capture() = [&reads](int, int, int w, int h, const std::vector<std::uintptr_t>&,
                                  std::vector<std::uint8_t>& rgb) {
        rgb.assign(static_cast<std::size_t>(w) * h * 3, static_cast<std::uint8_t>(++reads));
        return true;
    };
    int renders = probe(n).render_count();
    probe(*app).tick_backdrops();
    ASSERT_EQ(probe(n).render_count(), renders + 1);
    renders = probe(n).render_count();

    press(n, {60, 20});
    drag_to(n, QPoint(160, 120) + QPoint(40, 40));
    probe(*app).tick_backdrops();
    EXPECT_EQ(probe(n).render_count(), renders);
    release(n, {60, 20});
    EXPECT_EQ(probe(n).render_count(), renders + 1) << "the release renders at the new place";
    probe(*app).tick_backdrops();
    EXPECT_EQ(probe(n).render_count(), renders + 2);
}

TEST_F(PointerTest, ButtonsAndSegmentsActOnTheirNote) {
    open(R"([{"id": 1, "text": "a", "x": 100, "y": 100},
             {"id": 2, "text": "b", "x": 500, "y": 100}])");
    NoteWindow& n = note(0);

    click(n, {236, 23}); // pin
    EXPECT_EQ(n.record()["pinned"], false);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(stored(0)["pinned"], false);
    EXPECT_FALSE(probe(n).dragging()) << "a button press starts no move, though in the band";

    click(n, {210, 60}); // the to-do segment
    EXPECT_EQ(stored(0)["mode"], "todo");
    EXPECT_TRUE(n.todo_area().isVisible());
    EXPECT_FALSE(body_editor(n)->isVisible());
    click(n, {165, 76}); // the note segment's lower right corner
    EXPECT_EQ(stored(0)["mode"], "note");
    EXPECT_TRUE(body_editor(n)->isVisible());
    const std::size_t so_far = writes.size();
    click(n, {170, 60}); // between the segments
    EXPECT_EQ(writes.size(), so_far);

    click(n, {264, 23}); // plus: a third note at the cascade place of its id
    ASSERT_EQ(app->windows.size(), 3u);
    NoteWindow& added = *app->windows.back().second;
    EXPECT_EQ(added.id(), 3);
    EXPECT_EQ(added.window()->pos(), QPoint(140 + 3 * 30, 120 + 3 * 36));
    ASSERT_EQ(stored_notes()->size(), 3u);

    // Close, at the corner of its hit square. The window goes with the press, so the
    // release has nowhere to go.
    press(n, {333, 36});
    ASSERT_TRUE(wait_for([&] { return app->windows.size() == 2u; }));
    const Json left = stored_notes().value();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]["id"], 2);
    EXPECT_EQ(left[1]["id"], 3);
    EXPECT_FALSE(app->ended());

    // Last, as the open menu takes the next click anywhere else to close itself.
    NoteWindow& other = note(0);
    const std::size_t before_menu = writes.size();
    click(other, {292, 23});
    EXPECT_TRUE(other.menu());
    EXPECT_EQ(writes.size(), before_menu);
}

TEST_F(PointerTest, ModeAndPinTreatAbsentKeysAsNoteAndPinned) {
    struct ModeCase {
        const char* record;
        std::optional<NoteMode> asked;
        const char* stored;
    };
    const ModeCase modes[] = {
        {R"({"id": 1})", std::nullopt, "todo"},
        {R"({"id": 1, "mode": "todo"})", std::nullopt, "note"},
        {R"({"id": 1, "mode": "something else"})", std::nullopt, "note"},
        {R"({"id": 1, "mode": "note"})", NoteMode::note, "note"}, // the same mode is stored again
        {R"({"id": 1})", NoteMode::todo, "todo"},
    };
    for (const ModeCase& c : modes) {
        SCOPED_TRACE(c.record);
        NoteWindow& n = open(std::string("[") + c.record + "]");
        if (c.asked) {
            n.press_control(control_of(*c.asked));
        } else { // the menu's entry turns the note to the other mode
            for (const MenuItem& item : probe(n).menu_items())
                if (item.label == "便签 / 待办")
                    item.cmd();
        }
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(stored(0)["mode"], c.stored);
        EXPECT_EQ(n.todo_area().isVisible(), std::string(c.stored) == "todo");
        app.reset();
        writes.clear();
    }

    struct PinCase {
        const char* record;
        bool stored;
    };
    for (const PinCase& c :
         {PinCase{R"({"id": 1})", false}, PinCase{R"({"id": 1, "pinned": false})", true},
          PinCase{R"({"id": 1, "pinned": true})", false}}) {
        SCOPED_TRACE(c.record);
        NoteWindow& n = open(std::string("[") + c.record + "]");
        const int renders = probe(n).render_count();
        n.press_control(CardControl::pin);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(stored(0)["pinned"], c.stored);
        EXPECT_EQ(probe(n).render_count(), renders + 1) << "the pin is drawn in its new state";
        app.reset();
        writes.clear();
    }
}

TEST_F(PointerTest, ANoteWhoseHeaderCannotBeGrabbedIsBroughtBackWithoutTouchingItsRecord) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int far_x = screen.right() + 2000;
    NoteWindow& n = open(R"([{"id": 1, "text": "x", "x": )" + std::to_string(far_x) +
                         R"(, "y": 100},
                              {"id": 2, "text": "y", "x": -300, "y": 50},
                              {"id": 3, "text": "z", "x": 100, "y": -30}])");
    EXPECT_EQ(n.window()->pos(), QPoint(screen.right() + 1 - 340, 100));
    // Only its buttons showed, the close button first; the whole header shows now.
    EXPECT_EQ(note(1).window()->pos(), QPoint(screen.left(), 50));
    EXPECT_EQ(note(2).window()->pos(), QPoint(100, screen.top()));
    EXPECT_EQ(n.record()["x"], far_x);
    EXPECT_EQ(note(1).record()["x"], -300);
    EXPECT_EQ(note(2).record()["y"], -30);
    EXPECT_TRUE(writes.empty());

    // Later, when the screens change: gone off again, then a screen reports new bounds.
    n.window()->move(-5000, -5000);
    note(1).window()->move(-5000, 200);
    note(2).window()->move(-100, 200); // the header's grip still shows: stays
    emit QGuiApplication::primaryScreen()->availableGeometryChanged(screen);
    ASSERT_TRUE(wait_for([&] { return n.window()->pos() == screen.topLeft(); }));
    EXPECT_EQ(note(1).window()->pos(), QPoint(screen.left(), 200));
    EXPECT_EQ(note(2).window()->pos(), QPoint(-100, 200));
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(n.record()["x"], far_x);

    // Moved by the user, it is stored where it was put.
    press(note(1), {60, 20});
    drag_to(note(1), note(1).window()->pos() + QPoint(60 + 30, 20 + 10));
    release_here(note(1));
    EXPECT_EQ(stored(1)["x"], screen.left() + 30);
    EXPECT_EQ(stored(1)["y"], 210);
}

TEST_F(PointerTest, AMoveKeepsAStoredSizeTheScreenHoldsSmallerAResizeStoresIt) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    NoteWindow& n = open(R"([{"id": 1, "text": "x", "x": 0, "y": 0, "w": 20000, "h": 20000},
                              {"id": 2, "text": "y", "x": 170.6, "y": 1.7e2, "w": 340.4}])");
    ASSERT_EQ(n.window()->size(), screen.size());
    press(n, {60, 20});
    drag_to(n, QPoint(60 + 10, 20 + 10));
    release_here(n);
    EXPECT_EQ(stored(0)["x"], 10);
    EXPECT_EQ(stored(0)["y"], 10);
    EXPECT_EQ(stored(0)["w"], 20000);
    EXPECT_EQ(stored(0)["h"], 20000);

    const QPoint corner(n.window()->width() - 5, n.window()->height() - 5);
    press(n, corner);
    drag_to(n, n.window()->pos() + corner - QPoint(100, 50));
    release_here(n);
    EXPECT_EQ(stored(0)["w"], screen.width() - 100);
    EXPECT_EQ(stored(0)["h"], screen.height() - 50);

    // Rounded where it opens; a move stores the whole pixels it is at.
    NoteWindow& m = note(1);
    EXPECT_EQ(m.window()->geometry(), QRect(171, 170, 340, 380));
    EXPECT_EQ(stored(1)["x"], 170.6);
    press(m, {60, 20});
    drag_to(m, QPoint(171 + 60 + 5, 170 + 20));
    release_here(m);
    EXPECT_EQ(stored(1)["x"], 176);
    EXPECT_EQ(stored(1)["y"], 170);
    EXPECT_EQ(stored(1)["w"], 340);
    EXPECT_EQ(stored(1)["h"], 380);
}

} // namespace
} // namespace pindrel::test
