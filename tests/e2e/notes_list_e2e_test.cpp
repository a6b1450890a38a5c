// The notes list in the real program: Ctrl+F in a note or a second start opens it, typing
// filters it (pinyin initials too) and Return brings the found note to the front with its
// match selected, also from under a terminal under a window manager; a closed note comes
// back from it; a note left on a monitor that has gone comes back inside one.
// Before Xlib, whose macros clash with its names.
#include <gtest/gtest.h>

#include "harness.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>

namespace pindrel::e2e {
namespace {

const QRect FIRST(60, 60, 340, 380), SECOND(430, 60, 340, 380), THIRD(800, 60, 340, 380);

class NotesListTest : public ::testing::Test {
protected:
    void SetUp() override {
        write_text(notes(), Json::array({paper_note(1, "Groceries\nmilk and eggs", FIRST),
                                         paper_note(2, "Call the 微信 group", SECOND),
                                         paper_note(3, "Plans", THIRD)})
                                .dump(2));
        Json closed = Json::array(
            {Json{{"closed_at", "2027-01-02T10:00:00"},
                  {"note", paper_note(4, "An old idea: zebra", FIRST.translated(0, 300))}}});
        write_text(home.data_dir() / "notes.closed.json", closed.dump(2));
    }
    fs::path notes() const { return home.data_dir() / "notes.json"; }
    // The note window of the program topmost at `at`, or none.
    std::optional<Window> topmost(pid_t pid) const {
        std::vector<Window> shown = x.windows(pid);
        if (shown.empty())
            return std::nullopt;
        return shown.back();
    }
    // Ctrl+F in the focused note, then the list is on screen as a window of its own.
    void open_list(Process& app, std::size_t notes_shown) {
        ASSERT_EQ(x.xdotool({"key", "ctrl+f"}), 0);
        ASSERT_TRUE(x.wait_for_windows(app.pid(), notes_shown + 1)) << "no list";
    }

    XServer x;
    Sandbox home;
};

TEST_F(NotesListTest, CtrlFTypeReturnBringsTheNoteForwardWithTheMatchSelected) {
    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 3);
    ASSERT_TRUE(wins) << app.stderr_text();
    const auto at = [&](const QRect& r) {
        return *std::find_if(wins->begin(), wins->end(),
                             [&](const Window& w) { return w.geometry == r; });
    };
    ASSERT_NE(topmost(app.pid())->geometry, FIRST); // opened first, it lies below the others

    // From the third note: the field has the focus as the list opens.
    ASSERT_EQ(x.click_to_focus(THIRD.topLeft() + NOTE_BODY.center(), at(THIRD)), 0);
    open_list(app, 3);
    ASSERT_EQ(x.type_text("eggs"), 0);
    ASSERT_EQ(x.xdotool({"key", "Return"}), 0);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 3)) << "the list stays";
    EXPECT_TRUE(wait_until([&] { return topmost(app.pid())->geometry == FIRST; }))
        << "the found note is not in front";
    // Selected: what is typed next replaces the match.
    ASSERT_EQ(x.type_text("ham"), 0);
    EXPECT_TRUE(wait_until([&] { return stored_text_of(notes(), 1) == "Groceries\nmilk and ham"; }))
        << stored_text_of(notes(), 1).value_or("<none>");

    // A closed note reopens from the list, with its match selected.
    open_list(app, 3);
    ASSERT_EQ(x.type_text("zebra"), 0);
    ASSERT_EQ(x.xdotool({"key", "Return"}), 0);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 4)) << "not reopened";
    ASSERT_TRUE(wait_until([&] { return stored_entry(notes(), 4).has_value(); }));
    EXPECT_EQ(read_json(home.data_dir() / "notes.closed.json"), Json::array());
    ASSERT_EQ(x.type_text("horse"), 0);
    EXPECT_TRUE(wait_until([&] { return stored_text_of(notes(), 4) == "An old idea: horse"; }))
        << stored_text_of(notes(), 4).value_or("<none>");

    // Escape closes the list and leaves every note as it was.
    open_list(app, 4);
    ASSERT_EQ(x.xdotool({"key", "Escape"}), 0);
    EXPECT_TRUE(x.wait_for_windows(app.pid(), 4));
}

TEST_F(NotesListTest, PinyinInitialsFindAChineseNote) {
    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 3);
    ASSERT_TRUE(wins) << app.stderr_text();
    const Window first = *std::find_if(wins->begin(), wins->end(),
                                       [](const Window& w) { return w.geometry == FIRST; });
    ASSERT_EQ(x.click_to_focus(FIRST.topLeft() + NOTE_BODY.center(), first), 0);
    open_list(app, 3);
    ASSERT_EQ(x.type_text("wx"), 0);
    ASSERT_EQ(x.xdotool({"key", "Return"}), 0);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 3));
    EXPECT_TRUE(wait_until([&] { return topmost(app.pid())->geometry == SECOND; }));
    // 微信 is selected: typed over, it is gone.
    ASSERT_EQ(x.type_text("WeChat"), 0);
    EXPECT_TRUE(wait_until([&] { return stored_text_of(notes(), 2) == "Call the WeChat group"; }))
        << stored_text_of(notes(), 2).value_or("<none>");
}

TEST_F(NotesListTest, ASecondStartOpensTheListInTheRunningProgram) {
    Process app = start_program(x, home);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 3)) << app.stderr_text();
    Process second = start_program(x, home);
    EXPECT_EQ(second.wait(10s), 0);
    EXPECT_NE(second.stderr_text().find("already running"), std::string::npos);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 4)) << "no list";
    // The list has the keyboard: a query and Return find the note.
    ASSERT_EQ(x.type_text("Plans"), 0);
    ASSERT_EQ(x.xdotool({"key", "Return"}), 0);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 3));
    EXPECT_TRUE(wait_until([&] { return topmost(app.pid())->geometry == THIRD; }));
    ASSERT_EQ(x.type_text("!"), 0);
    EXPECT_TRUE(wait_until([&] { return stored_text_of(notes(), 3) == "!"; }))
        << stored_text_of(notes(), 3).value_or("<none>");
}

// Under a window manager, which may refuse windows the focus and stacking: the list opened
// with Ctrl+F takes the keys, and the note found comes up from under a terminal.
TEST_F(NotesListTest, UnderAWindowManagerTheListTakesTheKeysAndBringsACoveredNoteUp) {
    Json stored = read_json(notes()).value();
    stored[0]["pinned"] = false; // an unpinned note a terminal can cover
    write_text(notes(), stored.dump(2));
    EnvChanges env = x.env();
    for (const auto& [k, v] : home.env())
        env[k] = v;
    Process wm("/usr/bin/openbox", {"--sm-disable"}, env);
    const Atom check = XInternAtom(x.connection(), "_NET_SUPPORTING_WM_CHECK", False);
    ASSERT_TRUE(wait_until([&] {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(x.connection(), DefaultRootWindow(x.connection()), check, 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &left, &data);
        if (data)
            XFree(data);
        return count == 1;
    })) << "openbox did not start";

    Process app = start_program(x, home);
    const auto note_at = [&](const QRect& r) -> std::optional<Window> {
        for (const Window& w : x.client_windows(app.pid()))
            if (w.geometry.size() == r.size() &&
                (w.geometry.topLeft() - r.topLeft()).manhattanLength() < 40)
                return w;
        return std::nullopt;
    };
    ASSERT_TRUE(
        wait_until([&] { return note_at(FIRST) && note_at(SECOND) && note_at(THIRD); }, 10s))
        << app.stderr_text();
    const QRect first_body = NOTE_BODY.translated(note_at(FIRST)->geometry.topLeft());
    const auto magenta = [&] {
        const QImage shot = x.screenshot(first_body);
        long n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int i = 0; i < shot.width(); ++i)
                n += shot.pixel(i, y) == qRgb(255, 0, 255);
        return n;
    };
    Process term("/usr/bin/xterm", {"-geometry", "50x30+20+20", "-bg", "#FF00FF"}, x.env());
    ASSERT_TRUE(
        wait_until([&] { return magenta() > first_body.width() * first_body.height() / 2; }, 10s))
        << "the terminal does not cover the note";

    ASSERT_EQ(x.click_to_focus(THIRD.topLeft() + NOTE_BODY.center(), *note_at(THIRD)), 0);
    ASSERT_EQ(x.xdotool({"key", "ctrl+f"}), 0);
    ASSERT_TRUE(wait_until([&] { return x.client_windows(app.pid()).size() == 4; })) << "no list";
    ASSERT_EQ(x.type_text("eggs"), 0);
    ASSERT_EQ(x.xdotool({"key", "Return"}), 0);
    EXPECT_TRUE(wait_until([&] { return magenta() == 0; }))
        << save_artifact(x.screenshot(), "covered.png");
    ASSERT_EQ(x.type_text("ham"), 0);
    EXPECT_TRUE(wait_until([&] { return stored_text_of(notes(), 1) == "Groceries\nmilk and ham"; }))
        << stored_text_of(notes(), 1).value_or("<none>");
    EXPECT_TRUE(term.running());
}

QRect topmost(const XServer& x, pid_t pid) {
    const std::vector<Window> shown = x.windows(pid);
    return shown.empty() ? QRect() : shown.back().geometry;
}

// A note on a second monitor that is then unplugged (xrandr --delmonitor leaves the X
// screen as wide as before, with nothing shown right of the primary): found in the list,
// it comes to the front wholly inside the monitor that is left.
TEST(NotesListMonitors, ANoteOnAMonitorThatWentComesBackInsideOne) {
    const QRect primary(0, 0, 1280, 800), second(1280, 0, 1024, 768);
    XServer x(QSize(2304, 800));
    const auto xrandr = [&](const std::vector<std::string>& args) {
        Process p("/usr/bin/xrandr", args, x.env());
        return p.wait(10s).value_or(-1);
    };
    ASSERT_EQ(xrandr({"--setmonitor", "primary", "1280/339x800/212+0+0", "screen"}), 0);
    ASSERT_EQ(xrandr({"--setmonitor", "second", "1024/271x768/203+1280+0", "none"}), 0);
    Sandbox home;
    const QRect on_second(second.right() + 1 - 400, 200, 340, 380);
    write_text(
        home.data_dir() / "notes.json",
        Json::array({paper_note(1, "Here", FIRST), paper_note(2, "Far away", on_second)}).dump(2));
    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 2);
    ASSERT_TRUE(wins) << app.stderr_text();
    const Window first = *std::find_if(wins->begin(), wins->end(),
                                       [](const Window& w) { return w.geometry == FIRST; });
    ASSERT_TRUE(std::any_of(wins->begin(), wins->end(), [&](const Window& w) {
        return w.geometry == on_second;
    })) << "the note did not open on the second monitor";

    ASSERT_EQ(xrandr({"--delmonitor", "second"}), 0);
    ASSERT_EQ(x.click_to_focus(FIRST.topLeft() + NOTE_BODY.center(), first), 0);
    ASSERT_EQ(x.xdotool({"key", "ctrl+f"}), 0);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 3)) << "no list";
    ASSERT_EQ(x.type_text("far"), 0);
    ASSERT_EQ(x.xdotool({"key", "Return"}), 0);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 2)) << "the list stays";
    EXPECT_TRUE(wait_until([&] {
        const QRect front = topmost(x, app.pid());
        return front.size() == on_second.size() && front != FIRST && primary.contains(front);
    })) << "the note is not in front inside the primary monitor, the front window is at "
        << topmost(x, app.pid()).x() << "," << topmost(x, app.pid()).y();
    // In front with its match selected: what is typed replaces it.
    ASSERT_EQ(x.type_text("Near"), 0);
    EXPECT_TRUE(wait_until([&] {
        return stored_text_of(home.data_dir() / "notes.json", 2) == "Near away";
    })) << stored_text_of(home.data_dir() / "notes.json", 2).value_or("<none>");
}

} // namespace
} // namespace pindrel::e2e
