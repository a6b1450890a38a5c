// The notes list in the real program: Ctrl+F in a note opens it, typing filters it and
// Return brings the found note to the front with its match selected; a closed note comes
// back from it.
#include "harness.h"

#include <algorithm>
#include <gtest/gtest.h>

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

} // namespace
} // namespace pindrel::e2e
