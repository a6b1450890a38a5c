// The pointer on real note windows: moving by the header, resizing from the corner, the
// mode switch, the pin and its always-on-top state, closing and adding notes.
// gtest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>

namespace pindrel::e2e {
namespace {

// gtest builds a new fixture for each test, so tests share neither the X server object nor the
// sandbox. A test stores records, starts the program, drives it with xdotool and then judges the
// result twice: by the notes file and by the windows on screen.
class PointerE2E : public ::testing::Test {
protected:
    XServer x;
    Sandbox home;

    fs::path notes() const { return home.data_dir() / "notes.json"; }

    Process start_with(const Json& stored) {
        write_text(notes(), stored.dump(2));
        return start_program(x, home);
    }

    Json record(long long id) const { return stored_record(notes(), id); }
    // Gives false rather than a failure while the record or key is absent, so it can be polled.
    // Both checks must precede the lookup: r is const, so a missing key cannot be added by it.
    bool stored(long long id, const char* key, const Json& value) const {
        const Json r = record(id);
        return r.is_object() && r.contains(key) && r[key] == value;
    }

    std::optional<Window> window_at(pid_t pid, QPoint top_left) const {
        for (const Window& w : x.windows(pid))
            if (w.geometry.topLeft() == top_left)
                return w;
        return std::nullopt;
    }
    QRect geometry_of(pid_t pid, unsigned long id) const {
        for (const Window& w : x.windows(pid))
            if (w.id == id)
                return w.geometry;
        return {};
    }

    int mouse(const std::vector<std::string>& args) const { return x.xdotool(args); }
    // ASSERT_EQ leaves just this helper, not the test that called it: the failure is recorded and
    // the caller goes on.
    void move_pointer(QPoint at) const { ASSERT_EQ(x.move_pointer(at), 0); }
    void click(QPoint at) const {
        move_pointer(at);
        ASSERT_EQ(mouse({"click", "1"}), 0);
    }
    // Press at `from`, move through `path` in a few steps each, release at the end.
    void drag(QPoint from, const std::vector<QPoint>& path) const {
        move_pointer(from);
        ASSERT_EQ(mouse({"mousedown", "1"}), 0);
        QPoint at = from;
        for (QPoint to : path) {
            // Four equal steps a leg, counted from the leg's start so that rounding does not add
            // up: from (260, 170) to (400, 300) the second is (330, 235) and the fourth is the end
            // point itself.
            for (int i = 1; i <= 4; ++i)
                move_pointer(at + (to - at) * i / 4);
            at = to;
        }
        ASSERT_EQ(mouse({"mouseup", "1"}), 0);
    }

    bool above(unsigned long window) const {
        Display* dpy = x.connection();
        const Atom state = XInternAtom(dpy, "_NET_WM_STATE", False);
        const Atom above_atom = XInternAtom(dpy, "_NET_WM_STATE_ABOVE", False);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        // Reads up to 64 atoms. A window without the property yields no atoms, which counts as not
        // above.
        if (XGetWindowProperty(dpy, window, state, 0, 64, False, XA_ATOM, &type, &format, &items,
                               &after, &data) == Success &&
            data != nullptr) {
            // Xlib hands out items of format 32 as an array of long, 8 bytes each on 64-bit Linux,
            // so the cast is to unsigned long and not to a 32-bit type.
            const auto* atoms = reinterpret_cast<const unsigned long*>(data);
            found = std::find(atoms, atoms + items, above_atom) != atoms + items;
            XFree(data);
        }
        return found;
    }
};

// Fields in `extra` are added to the record or replace the ones set here. Without it the record
// has no size, mode or pin, so the program's defaults apply.
Json note(long long id, int x, int y, const char* extra = "{}") {
    Json r = {{"id", id}, {"text", "note " + std::to_string(id)}, {"x", x}, {"y", y}};
    r.update(Json::parse(extra));
    return r;
}

TEST_F(PointerE2E, DraggingTheHeaderMovesTheWindowAndTheStoredPlace) {
    Process app = start_with(Json::array({note(1, 200, 150)}));
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << app.stderr_text();
    const unsigned long id = wins->front().id;

    // The press is at (60, 20) inside the note at (200, 150). Releasing at (500, 350) moves it by
    // (240, 180), to (440, 330).
    drag({260, 170}, {{400, 300}, {500, 350}});
    ASSERT_TRUE(wait_until([&] { return stored(1, "x", 440) && stored(1, "y", 330); }))
        << record(1).dump();
    EXPECT_EQ(geometry_of(app.pid(), id), QRect(440, 330, 340, 380));
    EXPECT_TRUE(stored(1, "w", 340) && stored(1, "h", 380));

    // Over the top-left corner of the screen: negative places are kept as they are.
    drag({500, 350}, {{200, 100}, {30, 10}});
    // The drag moves the note by (-470, -340): 440 - 470 is -30 and 330 - 340 is -10.
    ASSERT_TRUE(wait_until([&] { return stored(1, "x", -30) && stored(1, "y", -10); }))
        << record(1).dump();
    EXPECT_EQ(geometry_of(app.pid(), id), QRect(-30, -10, 340, 380));

    // And it comes back in the same place.
    app.stop();
    Process again = start_program(x, home);
    auto back = x.wait_for_windows(again.pid(), 1);
    ASSERT_TRUE(back) << again.stderr_text();
    EXPECT_EQ(back->front().geometry, QRect(-30, -10, 340, 380));
}

TEST_F(PointerE2E, TheCornerResizesWithTheTopLeftFixedAndNotBelowTheMinimum) {
    Process app = start_with(Json::array({note(1, 100, 100)}));
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << app.stderr_text();
    const unsigned long id = wins->front().id;

    // The 340 by 380 note ends at (440, 480), so the press is 10 pixels in from both edges; the
    // move by (100, 50) makes it 440 by 430.
    drag({430, 470}, {{480, 500}, {530, 520}});
    ASSERT_TRUE(wait_until([&] { return stored(1, "w", 440) && stored(1, "h", 430); }))
        << record(1).dump();
    EXPECT_EQ(geometry_of(app.pid(), id), QRect(100, 100, 440, 430));
    EXPECT_TRUE(stored(1, "x", 100) && stored(1, "y", 100));

    // Far past the top-left corner: the smallest note, still at its place.
    drag({530, 520}, {{300, 300}, {5, 5}});
    // Followed freely, the drag would give a width of 440 - 525 and a height of 430 - 515, both
    // -85; the note stops at 280 by 230 instead.
    ASSERT_TRUE(wait_until([&] { return stored(1, "w", 280) && stored(1, "h", 230); }))
        << record(1).dump();
    EXPECT_EQ(geometry_of(app.pid(), id), QRect(100, 100, 280, 230));

    // The card was drawn again at the new size: its resize grip is in the new corner.
    move_pointer({5, 5});
    const QImage card = x.screenshot(QRect(100, 100, 280, 230));
    // The middle grip dot lies at (259, 215); 3 pixels right of it is the card.
    EXPECT_NE(card.pixel(259, 215), card.pixel(262, 215)) << save_artifact(card, "resized.png");
}

TEST_F(PointerE2E, TheSegmentsSwitchTheBodyAndTheStoredMode) {
    Process app = start_with(Json::array({note(1, 100, 100)}));
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 1)) << app.stderr_text();
    const QRect body = NOTE_BODY.translated(100, 100);
    move_pointer({5, 5});
    // The first layout has come once the body shows the note's text, the same in two
    // looks in a row.
    QImage note_body;
    // Stillness alone would accept a body that is still blank, and drawn pixels alone one still
    // being laid out, so both are required. This picture is the reference for the two comparisons
    // below.
    ASSERT_TRUE(wait_until([&] {
        const QImage before = note_body;
        note_body = x.screenshot(body);
        return drawn_pixels(note_body) > 100 && count_differing(before, note_body) == 0;
    })) << save_artifact(note_body, "note_body.png");

    click({100 + 210, 100 + 60});
    ASSERT_TRUE(wait_until([&] { return stored(1, "mode", "todo"); })) << record(1).dump();
    move_pointer({5, 5});
    QImage todo_body;
    EXPECT_TRUE(wait_until([&] {
        todo_body = x.screenshot(body);
        return count_differing(note_body, todo_body) > 2000;
    })) << save_artifact(todo_body, "todo_body.png");

    click({100 + 129, 100 + 60});
    ASSERT_TRUE(wait_until([&] { return stored(1, "mode", "note"); })) << record(1).dump();
    move_pointer({5, 5});
    QImage back;
    EXPECT_TRUE(wait_until([&] {
        back = x.screenshot(body);
        return count_differing(note_body, back) <= 80;
    })) << save_artifact(back, "note_body_again.png");
}

TEST_F(PointerE2E, ThePinTogglesTheStoredStateAndTheWindowsAboveState) {
    Process app = start_with(Json::array({note(1, 100, 100)}));
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << app.stderr_text();
    const unsigned long id = wins->front().id;
    EXPECT_TRUE(above(id)) << "a record without \"pinned\" opens on top";

    // The note opens pinned, so the first click unpins it. Each value is the opposite of the state
    // before it, so a click without effect fails the test.
    for (bool pinned : {false, true, false}) {
        SCOPED_TRACE(pinned);
        click({100 + 236, 100 + 23});
        ASSERT_TRUE(wait_until([&] { return stored(1, "pinned", pinned); })) << record(1).dump();
        // Waited for apart from the file, since the window's state property need not change at the
        // same moment as the save.
        EXPECT_TRUE(wait_until([&] { return above(id) == pinned; }));
        // The same window, not a new one.
        ASSERT_EQ(x.windows(app.pid()).size(), 1u);
        EXPECT_EQ(x.windows(app.pid()).front().id, id);
    }
}

TEST_F(PointerE2E, PlusOpensANoteAtItsCascadePlaceAndCloseRemovesOne) {
    Process app = start_with(Json::array({note(1, 100, 100), note(2, 700, 100)}));
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 2)) << app.stderr_text();

    click({100 + 264, 100 + 23});
    auto three = x.wait_for_windows(app.pid(), 3);
    ASSERT_TRUE(three) << app.stderr_text();
    // Comes to (230, 228), which is the place of neither stored note.
    const QPoint cascade(140 + 3 * 30, 120 + 3 * 36);
    EXPECT_TRUE(window_at(app.pid(), cascade));
    EXPECT_TRUE(wait_until([&] { return stored(3, "x", cascade.x()); })) << record(3).dump();

    click({700 + 320, 100 + 23});
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 2)) << app.stderr_text();
    EXPECT_FALSE(window_at(app.pid(), {700, 100}));
    // The record leaves the file in a save of its own time, so a closed window is not yet proof of
    // it.
    ASSERT_TRUE(wait_until([&] { return record(2).is_null(); }));
    EXPECT_TRUE(record(1).is_object());
    EXPECT_TRUE(record(3).is_object());
    // Closing one note while others are open must not end the program.
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace pindrel::e2e
