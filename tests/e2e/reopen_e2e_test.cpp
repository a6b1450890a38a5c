// A note closed with its close button comes back with Ctrl+Shift+T pressed in another
// note, at its place and with its text and to-do items, on a desktop without a tray:
// there the program runs as it always has, with no window beyond its notes.
#include "harness.h"

#include <csignal>
#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

const QRect KEPT(80, 90, 340, 380);
const QRect CLOSED(600, 140, 360, 400);
// In window pixels of a 340 or 360 wide note: the close button, the body.
QPoint close_button(const QRect& note) {
    return note.topLeft() + QPoint(note.width() - 20, 23);
}
QPoint body(const QRect& note) {
    return note.topLeft() + QPoint(note.width() / 2, 200);
}

Json record(int id, const QRect& r, const std::string& text, const std::string& mode, Json todos) {
    Json note = paper_note(id, text, r);
    note["todos"] = std::move(todos);
    note["mode"] = mode;
    return note;
}

bool click(const XServer& x, QPoint p) {
    return x.click(p) == 0;
}

TEST(Reopen, CtrlShiftTInAnotherNoteBringsTheClosedNoteBack) {
    XServer x;
    x.paint_root(QColor("#305070"));
    Sandbox home;
    const fs::path notes = home.data_dir() / "notes.json";
    const fs::path closed = home.data_dir() / "notes.closed.json";
    const Json items = Json::array(
        {Json{{"text", "milk"}, {"done", true}}, Json{{"text", "bread"}, {"done", false}}});
    write_text(notes, Json::array({record(1, KEPT, "stays", "note", Json::array()),
                                   record(2, CLOSED, "comes back", "todo", items)})
                          .dump(2));
    Process app = start_program(x, home);
    // Only the notes: without a tray there is nothing else on screen.
    auto wins = x.wait_for_windows(app.pid(), 2);
    ASSERT_TRUE(wins) << app.stderr_text();
    ASSERT_EQ(x.windows(app.pid()).size(), 2u);
    ASSERT_TRUE(wait_until([&] { return x.windows(app.pid()).back().geometry == CLOSED; }));
    // The list of the to-do note, below its header (whose clock may turn meanwhile).
    const QRect list = QRect(CLOSED.topLeft() + QPoint(20, 100), QSize(320, 200));
    ASSERT_TRUE(wait_until([&] {
        const QImage shot = x.screenshot(list);
        return shot.pixel(160, 100) != QColor("#305070").rgb() && shot == x.screenshot(list);
    }));
    const QImage before = x.screenshot(list);

    ASSERT_TRUE(click(x, close_button(CLOSED)));
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 1));
    ASSERT_TRUE(
        wait_until([&] { return !stored_entry(notes, 2) && stored_entry(closed, 2, "note"); }));
    EXPECT_EQ(stored_entry(closed, 2, "note")->at("todos"), items);

    ASSERT_TRUE(click(x, body(KEPT)));
    ASSERT_EQ(x.xdotool({"key", "ctrl+shift+t"}), 0);
    auto back = x.wait_for_windows(app.pid(), 2);
    ASSERT_TRUE(back) << app.stderr_text();
    const auto reopened = std::find_if(back->begin(), back->end(),
                                       [](const Window& w) { return w.geometry == CLOSED; });
    ASSERT_NE(reopened, back->end());
    ASSERT_TRUE(wait_until([&] { return stored_entry(notes, 2).has_value(); }));
    const Json stored = *stored_entry(notes, 2);
    EXPECT_EQ(stored["text"], "comes back");
    EXPECT_EQ(stored["todos"], items);
    EXPECT_EQ(read_json(closed), Json::array());
    // Its items are on screen as before.
    EXPECT_TRUE(wait_until([&] { return count_differing(x.screenshot(list), before) == 0; }))
        << save_artifact(x.screenshot(list), "reopened.png");
    // The shortcut typed nothing into the note it was pressed in.
    EXPECT_EQ(stored_entry(notes, 1)->at("text"), "stays");

    EXPECT_EQ(app.stop(SIGTERM), 0);
    EXPECT_EQ(stored_entry(notes, 2)->at("todos"), items);
    EXPECT_EQ(stored_entry(notes, 1)->at("text"), "stays");
}

} // namespace
} // namespace pindrel::e2e
