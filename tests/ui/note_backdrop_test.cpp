// When a glass note reads the screen behind it, what it leaves out, and what it draws
// from the capture, with the screen replaced by a counting fake.
#include "app_fixture.h"
#include "core/look/colour.h"
#include "probes.h"

#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <functional>

namespace pindrel::test {
namespace {

// The tests follow a glass note from reading the screen to the card it draws, comparing two
// counters: captures for readings and render_count for drawings, since a refresh may read without
// drawing. open() comes first, because it puts the fake into the windows that exist once the
// program has started. Readings are then set off by refresh_backdrop for one note, by
// tick_backdrops for the program, or by a hover or layout that draws the card. For colours,
// text_bg_over renders the note's own card state over a known image and gives the value to expect.
struct Screen {
    int captures = 0;
    bool works = true;
    QRgb colour = qRgb(40, 120, 200);
    int dot = -1; // a byte of the capture turned over, when not -1
    QRect last;
    std::vector<std::uintptr_t> own;
};

class BackdropTest : public AppFixture {
protected:
    NoteWindow& open(const std::string& records) {
        store_notes(Json::parse(records));
        start();
        for (const auto& [id, window] : app->windows) {
            // The first layout has to be over before the fake goes in, or its reading could fall
            // into the counts. All the windows share one Screen, so captures adds up over every
            // note.
            EXPECT_TRUE(wait_for([w = window] { return !probe(*w).first_layout_pending(); }));
            probe(*window).capture() = [this](int x, int y, int w, int h,
                                              const std::vector<std::uintptr_t>& own,
                                              std::vector<std::uint8_t>& rgb) {
                // Counted before the works check, so a failed reading is a reading too.
                ++screen.captures;
                screen.last = QRect(x, y, w, h);
                screen.own = own;
                if (!screen.works)
                    return false;
                rgb.resize(static_cast<std::size_t>(w) * h * 3);
                for (std::size_t i = 0; i < rgb.size(); i += 3) {
                    rgb[i] = static_cast<std::uint8_t>(qRed(screen.colour));
                    rgb[i + 1] = static_cast<std::uint8_t>(qGreen(screen.colour));
                    rgb[i + 2] = static_cast<std::uint8_t>(qBlue(screen.colour));
                }
                // The red, green and blue bytes repeat, so byte 12345 is the red of pixel 4115 (3
                // * 4115 = 12345); a red of 200 becomes 55. In a capture too small to hold that
                // byte the dot does nothing.
                if (screen.dot >= 0 && static_cast<std::size_t>(screen.dot) < rgb.size())
                    rgb[static_cast<std::size_t>(screen.dot)] ^= 0xFF;
                return true;
            };
        }
        return note(0);
    }

    // What the body of a glass card over `backdrop` is coloured.
    static std::string text_bg_over(NoteWindow& n, QImage backdrop) {
        CardState st = probe(n).card_state(n.window()->width(), n.window()->height());
        st.backdrop = std::move(backdrop);
        // With reuse off, the colour has to come from the backdrop given here and not from a
        // background drawn earlier.
        st.reuse_background = false;
        const std::optional<Rgba> bg = render_card(st).text_bg;
        return bg ? rgb_hex(*bg) : "";
    }

    Screen screen;
};

TEST_F(BackdropTest, TheRefreshSkipsAMovingNoteAndCapturesAgainAfterwards) {
    NoteWindow& n = open(R"([{"id": 1, "x": 100, "y": 100, "style": "glass"}])");
    const int renders = probe(n).render_count();

    // A drag must stop both ways of refreshing, the program's tick and the note's own call, before
    // either reads the screen.
    probe(n).dragging() = true;
    probe(*app).tick_backdrops();
    n.refresh_backdrop();
    EXPECT_EQ(screen.captures, 0);
    EXPECT_EQ(probe(n).render_count(), renders);

    probe(n).dragging() = false;
    n.refresh_backdrop();
    EXPECT_EQ(screen.captures, 1);
    EXPECT_EQ(probe(n).render_count(), renders + 1);
    // The capture is asked for in global coordinates, while the window knows its own; mapping its
    // corner gives the rectangle to expect on an unscaled screen.
    const QPoint origin = n.window()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(screen.last, QRect(origin, n.window()->size()));
    probe(*app).tick_backdrops();
    EXPECT_EQ(screen.captures, 2) << "every refresh reads the screen anew";
}

TEST_F(BackdropTest, HoverReusesTheCaptureUntilTheNoteHasMoved) {
    NoteWindow& n = open(R"([{"id": 1, "x": 100, "y": 100, "style": "glass"}])");
    n.refresh_backdrop();
    ASSERT_EQ(screen.captures, 1);
    const int renders = probe(n).render_count();

    // Three different looks in a row, button lit, button unlit and focus ring, so each needs a
    // drawing, yet none needs a reading while the note stays put.
    hover(n, Button::close);
    hover(n, std::nullopt);
    send_focus(body_editor(n), true);
    EXPECT_EQ(probe(n).render_count(), renders + 3);
    EXPECT_EQ(screen.captures, 1) << "the same place shows the same backdrop";

    n.window()->move(n.window()->pos() + QPoint(30, 20));
    // A window system may carry out the move later. Hovering before the position has changed would
    // draw at the old place and read nothing.
    ASSERT_TRUE(
        wait_for([&] { return n.window()->mapToGlobal(QPoint(0, 0)) != screen.last.topLeft(); }));
    hover(n, Button::menu);
    EXPECT_EQ(screen.captures, 2) << "a card drawn at a new place reads the screen there";
    EXPECT_EQ(screen.last.topLeft(), n.window()->mapToGlobal(QPoint(0, 0)));

    probe(n).layout();
    EXPECT_EQ(screen.captures, 3) << "a layout reads the screen anew";
}

TEST_F(BackdropTest, OnlyGlassNotesReadTheScreen) {
    NoteWindow& n = open(R"([{"id": 1, "x": 100, "y": 100, "style": "skeuo"}])");
    const int renders = probe(n).render_count();
    n.refresh_backdrop();
    EXPECT_EQ(probe(n).render_count(), renders) << "the refresh is for glass notes only";
    probe(n).layout();
    hover(n, Button::close);
    EXPECT_EQ(screen.captures, 0);
    EXPECT_EQ(n.list_background(), n.palette().bg_top);
}

TEST_F(BackdropTest, TheCaptureLeavesOutEveryWindowOfTheProgram) {
    open(R"([{"id": 1, "x": 100, "y": 100, "style": "glass"},
             {"id": 2, "x": 300, "y": 200, "style": "glass"}])");
    NoteWindow& a = note(0);
    NoteWindow& b = note(1);
    // The menu belongs to the note that is not refreshed, so finding its window among those left
    // out shows that the list covers the whole program and not just the reading note.
    b.press_control(CardControl::menu);
    ASSERT_NE(b.menu(), nullptr);
    ASSERT_TRUE(b.menu()->is_open());

    a.refresh_backdrop();
    for (const QWidget* w : {a.window(), b.window(), b.menu()->menu_window()})
        EXPECT_NE(std::find(screen.own.begin(), screen.own.end(), w->winId()), screen.own.end());
    b.menu()->close();
}

TEST_F(BackdropTest, TheBodyTakesItsColourFromTheCaptureOrTheGradient) {
    NoteWindow& n = open(R"([{"id": 1, "x": 100, "y": 100, "style": "glass", "color": "light"}])");
    const QSize size = n.window()->size();
    // The same picture as the fake supplies, built by hand, so the expected colour doesn't depend
    // on the note's own capture.
    QImage uniform(size, QImage::Format_RGB32);
    uniform.fill(screen.colour);

    n.refresh_backdrop();
    const std::string captured = text_bg_over(n, backdrop_from_capture(uniform));
    EXPECT_EQ(rgb_hex(n.list_background()), captured);
    // The editor and the to-do area carry the colour in their palettes, apart from the card, and
    // must follow it. QColor::name() writes lower-case digits, hence the toUpper.
    EXPECT_EQ(body_editor(n)->palette().color(QPalette::Base).name().toUpper().toStdString(),
              captured);
    EXPECT_EQ(n.todo_area().palette().color(QPalette::Window).name().toUpper().toStdString(),
              captured);

    screen.works = false;
    n.refresh_backdrop();
    const std::string fallback =
        text_bg_over(n, fallback_backdrop(size.width(), size.height(), n.palette()));
    // If the two colours were equal, the checks below would pass even when the note had kept the
    // old one.
    EXPECT_NE(fallback, captured);
    EXPECT_EQ(rgb_hex(n.list_background()), fallback);
    EXPECT_EQ(body_editor(n)->palette().color(QPalette::Base).name().toUpper().toStdString(),
              fallback);
}

TEST_F(BackdropTest, ARefreshDrawsTheCardOnlyWhenWhatLiesBehindChanged) {
    NoteWindow& n = open(R"([{"id": 1, "x": 100, "y": 100, "style": "glass", "color": "light"}])");
    n.refresh_backdrop();
    const int renders = probe(n).render_count();
    const int captures = screen.captures;
    // The first refresh above has already drawn this screen, so three more readings of it may add
    // no drawing.
    for (int i = 0; i < 3; ++i)
        probe(*app).tick_backdrops();
    EXPECT_EQ(screen.captures, captures + 3) << "every refresh reads the screen";
    EXPECT_EQ(probe(n).render_count(), renders) << "the same screen behind: the card stays";

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // Each row starts from the state the last one left, and all four cost one drawing: losing the
    // capture brings in the gradient, and getting it back replaces that again.
    const Change changes[] = {
        {"another colour", [&] { screen.colour = qRgb(200, 60, 60); }},
        {"one pixel", [&] { screen.dot = 12345; }},
        {"no capture", [&] { screen.works = false; }},
        {"a capture again", [&] { screen.works = true; }},
    };
    int expected = renders;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        probe(*app).tick_backdrops();
        EXPECT_EQ(probe(n).render_count(), ++expected)
            << "drawn at the first refresh after the change";
        probe(*app).tick_backdrops();
        EXPECT_EQ(probe(n).render_count(), expected) << "and not again while it stays";
    }
    // The byte turned over by "one pixel" is still turned in the fake but not in this image; the
    // body's colour has to come out the same regardless.
    QImage shown(n.window()->size(), QImage::Format_RGB32);
    shown.fill(screen.colour);
    EXPECT_EQ(rgb_hex(n.list_background()), text_bg_over(n, backdrop_from_capture(shown)))
        << "the last change is what the card shows";
}

} // namespace
} // namespace pindrel::test
