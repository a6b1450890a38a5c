// Notes closed with their close button are kept and come back: with the shortcut, from
// the tray's menu, after a restart; a damaged list of closed notes holds nothing up.
#include "app_fixture.h"
#include "ui/app/notices.h"
#include "ui/app/tray_icon.h"

#include <QAction>
#include <QMenu>
#include <QTextCursor>
#include <QTextEdit>

namespace pindrel::test {
namespace {

// Runs the app against files in a data directory, closes and reopens notes, and compares the
// closed list and the notes file with what the windows held. A close moves a record from the notes
// file to the front of the closed list, and a reopen takes the front entry back and appends its
// window after the open ones. Indexes passed to note() therefore shift after each close, so
// repeated closes of note(0) hit different notes. Tests that restart destroy the app before
// calling start() again, and the files alone carry the state across.
class ClosedNotesTest : public AppFixture {
protected:
    fs::path closed_file() const { return data_dir() / "notes.closed.json"; }
    // Empty when the file is missing or does not parse, so a test calling value() on it fails
    // instead of going on with an empty list.
    std::optional<Json> stored_closed() const {
        const auto text = read_file(closed_file());
        return text ? parse_stored_text(*text) : std::nullopt;
    }
    // The entry of `id` in the notes file, as text.
    std::string stored_record_text(long long id) const {
        // Returns an empty string when no record has the id; a record without an id counts as 0.
        // Comparing text instead of parsed values holds a record to the exact form in which it is
        // stored.
        const Json notes = stored_notes().value();
        for (const Json& r : notes)
            if (r.value("id", 0LL) == id)
                return to_stored_text(r);
        return {};
    }
    static std::vector<std::string> labels(const QMenu* menu) {
        std::vector<std::string> out;
        for (const QAction* a : menu->actions())
            out.push_back(a->isSeparator() ? "-" : a->text().toStdString());
        return out;
    }
    // Refills the menu on every call, so the entries and the enabled state reflect the closed list
    // at that moment. The submenu is found as the first action that has one, not by its label;
    // null means there is none.
    QMenu* recent_menu() {
        app->tray()->fill_menu();
        for (QAction* a : app->tray()->menu()->actions())
            if (a->menu())
                return a->menu();
        return nullptr;
    }

    // The records differ on purpose: the first two carry additional members (future, extra) that a
    // close and reopen must not drop, the second has no text but two items, and the third leaves
    // out mode, place and size.
    static constexpr const char* NOTES = R"([
        {"id": 1, "text": "first", "future": {"a": [1, 2]}, "todos": [], "mode": "note",
         "x": 300, "y": 200, "w": 360, "h": 400},
        {"id": 2, "text": "", "mode": "todo", "todos": [{"text": "milk", "done": true},
         {"text": "bread", "done": false, "extra": 1}], "x": 500, "y": 260, "w": 340, "h": 380},
        {"id": 3, "text": "third"}])";
};

TEST_F(ClosedNotesTest, ClosingKeepsTheRecordAsHeldWithTheTextShownAndTheTime) {
    store_notes(Json::parse(NOTES));
    start();
    body_editor(note(0))->moveCursor(QTextCursor::End);
    QTest::keyClicks(body_editor(note(0)), " typed"); // its delayed save is still pending
    // The record does not have the typed text yet because the save is pending, so the expected
    // text is put in by hand. Everything else is taken from the record as it stood just before the
    // close.
    const Json held = [&] {
        Json r = note(0).record();
        r["text"] = "first typed";
        return r;
    }();
    app->close_note(&note(0));
    const Json closed = stored_closed().value();
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0]["closed_at"], "2024-03-05T09:07:30");
    EXPECT_EQ(to_stored_text(closed[0]["note"]), to_stored_text(held));
    EXPECT_EQ(stored_notes()->size(), 2u);

    // With note 1 gone, index 0 is now note 2.
    app->close_note(&note(0)); // the to-do note goes in front
    EXPECT_EQ(stored_closed().value()[0]["note"]["id"], 2);
    EXPECT_EQ(stored_closed().value()[1]["note"]["id"], 1);
}

TEST_F(ClosedNotesTest, ReopeningPutsTheRecordBackUnchangedAtItsPlace) {
    store_notes(Json::parse(NOTES));
    start();
    app->close_note(&note(1));
    const std::string as_closed = to_stored_text(stored_closed().value()[0]["note"]);
    ASSERT_EQ(app->windows.size(), 2u);

    NoteWindow* back = app->reopen_last_closed();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->id(), 2);
    EXPECT_EQ(back->window()->pos(), QPoint(500, 260));
    EXPECT_EQ(back->window()->size(), QSize(340, 380));
    EXPECT_EQ(stored_record_text(2), as_closed); // saved at once, byte for byte
    // The emptied list is still a readable file holding an empty array; a missing file would give
    // no value and fail here.
    EXPECT_EQ(stored_closed(), Json::array());
    EXPECT_EQ(app->reopen_last_closed(), nullptr); // nothing left to bring back
    EXPECT_EQ(app->windows.size(), 3u);
}

TEST_F(ClosedNotesTest, ANoteReopenedWhileItsSaveWasPendingKeepsWhatItShows) {
    store_notes(Json::parse(NOTES));
    start();
    body_editor(note(0))->moveCursor(QTextCursor::End);
    QTest::keyClicks(body_editor(note(0)), " typed"); // its delayed save is still pending
    app->close_note(&note(0));
    NoteWindow* back = app->reopen_last_closed();
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->id(), 1);
    // The closed window's save came due: it may neither touch that window nor write.
    const auto written = fs::last_write_time(data_dir() / "notes.json");
    // Lets the time of the delayed save pass, so a timer left over from the closed window would
    // fire now and change the file's write time.
    ASSERT_TRUE(run_timers_due_within(App::SAVE_DELAY_MS));
    EXPECT_EQ(fs::last_write_time(data_dir() / "notes.json"), written);
    EXPECT_EQ(body_editor(*back)->toPlainText(), QStringLiteral("first typed"));
    // The reopened note is the last record because it is appended, although it was first before
    // the close.
    EXPECT_EQ(stored_notes().value().back()["text"], "first typed");
}

TEST_F(ClosedNotesTest, AnIdTakenMeanwhileGivesTheNoteAFreshOne) {
    store_notes(Json::parse(NOTES));
    start();
    app->close_note(&note(2)); // id 3, the largest
    // After a restart the next new note takes the closed note's id.
    app.reset();
    start();
    NoteWindow* fresh = app->add_note();
    // Only ids 1 and 2 are in the notes file after the restart, so the next free id is 3, the one
    // the closed note still carries.
    ASSERT_EQ(fresh->id(), 3);

    NoteWindow* back = app->reopen_last_closed();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->id(), 4);
    Json expected = Json::parse(NOTES)[2];
    expected["id"] = 4;
    expected["color"] = "yellow"; // filled in when the note first opened, as any note's
    EXPECT_EQ(stored_record_text(4), to_stored_text(expected));
    // The id given to the reopened note counts as used: after 4 the next new note gets 5.
    EXPECT_EQ(app->add_note()->id(), 5);
}

TEST_F(ClosedNotesTest, CtrlShiftTInAnyNoteBringsBackTheNoteClosedLast) {
    store_notes(Json::parse(NOTES));
    start();
    app->close_note(&note(0));
    app->close_note(&note(0)); // the to-do note, closed last
    // Notes 1 and 2 are closed, so this is note 3, which had no part in either close.
    NoteWindow& other = note(0);
    other.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other.window()));
    body_editor(other)->setFocus();
    QTest::keyClick(body_editor(other), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(app->windows.size(), 2u);
    // The reopened note comes after note 3, at index 1, and note 1 stays in the closed list for a
    // further reopen.
    EXPECT_EQ(note(1).id(), 2);
    EXPECT_EQ(note(1).record()["todos"].size(), 2u);
    EXPECT_EQ(body_editor(other)->toPlainText(), "third"); // the shortcut typed nothing
    ASSERT_EQ(stored_closed()->size(), 1u);
    EXPECT_EQ(stored_closed().value()[0]["note"]["id"], 1);
}

TEST_F(ClosedNotesTest, ADamagedListNeverBlocksAStartOrAClose) {
    store_notes(Json::parse(NOTES));
    // JSON cut off in the middle of a record, so the whole list fails to parse.
    write_file(closed_file(), "[{\"closed_at\": \"2024\", \"note\": {\"id\": 9");
    start();
    EXPECT_EQ(app->windows.size(), 3u);
    app->close_note(&note(0));
    EXPECT_EQ(app->windows.size(), 2u);
    EXPECT_EQ(stored_notes()->size(), 2u);
    ASSERT_EQ(stored_closed()->size(), 1u);
    EXPECT_EQ(stored_closed().value()[0]["note"]["id"], 1);
    bool kept = false;
    // The new list replaces the damaged file, so the old bytes must survive unchanged in a file of
    // their own. The name is matched by its prefix only, and one matching file is enough.
    for (const auto& e : fs::directory_iterator(data_dir()))
        kept |= e.path().filename().string().starts_with("notes.closed.unreadable-") &&
                read_file(e.path()) == "[{\"closed_at\": \"2024\", \"note\": {\"id\": 9";
    EXPECT_TRUE(kept);
}

TEST_F(ClosedNotesTest, AListThatCannotBeWrittenKeepsTheNoteOpenAndTellsTheUser) {
    store_notes(Json::parse(NOTES));
    start();
    QTest::keyClicks(body_editor(note(0)), " typed");
    // A directory occupying the temporary file's name makes writing the list fail, while the notes
    // file can still be written.
    fs::create_directory(data_dir() / "notes.closed.json.tmp"); // no list can be written
    writes.clear();
    NoteWindow& closing = note(0);
    app->close_note(&closing);
    ASSERT_EQ(app->windows.size(), 3u);
    // The same object at the same index: the refused close neither rebuilt the window nor moved
    // it.
    EXPECT_EQ(&note(0), &closing);
    EXPECT_TRUE(closing.window()->isVisible());
    // A reference, so the wait below sees notices added after this line.
    const std::vector<Notice>& notices = app->notices().told();
    ASSERT_TRUE(wait_for([&] { return notices.size() == 1; }));
    EXPECT_EQ(notices[0].cause, "close-not-kept");
    EXPECT_EQ(notices[0].folder, closed_file().parent_path());
    EXPECT_TRUE(notices[0].body.contains(QStringLiteral("notes.closed.json")));
    EXPECT_TRUE(app->closed_notes().entries().empty()); // nothing to reopen a copy from
    EXPECT_EQ(app->reopen_last_closed(), nullptr);
    // The typing the close collected was saved; the note is still in the file.
    ASSERT_EQ(stored_notes()->size(), 3u);
    // Compared with the editor, not a literal, because the cursor was not moved to the end before
    // typing.
    EXPECT_EQ(stored_notes().value()[0]["text"], body_editor(closing)->toPlainText().toStdString());

    // With the obstacle gone the same note closes normally, and the count of notices stays at one.
    fs::remove(data_dir() / "notes.closed.json.tmp");
    app->close_note(&closing);
    EXPECT_EQ(app->windows.size(), 2u);
    EXPECT_EQ(stored_notes()->size(), 2u);
    EXPECT_EQ(app->notices().told().size(), 1u);
}

TEST_F(ClosedNotesTest, ANoteInBothFilesStaysOpenAndLeavesTheClosedList) {
    store_notes(Json::parse(NOTES));
    start();
    // As a kill right after the closed entry was written leaves the files.
    const std::string notes_before = read_file(notes_file()).value();
    // The higher index goes first, so closing it leaves note(0) pointing at note 1.
    app->close_note(&note(1));
    app->close_note(&note(0));
    ASSERT_EQ(stored_closed()->size(), 2u);
    app.reset();
    // Written back after the app is destroyed and before the next start, so the start finds notes
    // 1 and 2 in both files. The open copy wins and the closed entries are dropped, which prevents
    // a later reopen from making duplicates.
    write_file(notes_file(), notes_before);
    start();
    EXPECT_EQ(app->windows.size(), 3u);
    EXPECT_TRUE(app->closed_notes().entries().empty());
    EXPECT_EQ(stored_closed()->size(), 0u);
}

TEST_F(ClosedNotesTest, TheLastNoteClosedComesBackAfterTheNextStart) {
    store_notes(Json::parse(R"([{"id": 5, "text": "only"}])"));
    start();
    app->close_note(&note(0));
    // Closing the last open note ends the app, so the note can only come back in another run.
    EXPECT_TRUE(app->ended());
    app.reset();
    start(); // a fresh note, as on a first start
    ASSERT_EQ(app->windows.size(), 1u);
    NoteWindow* back = app->reopen_last_closed();
    ASSERT_NE(back, nullptr);
    // The note keeps id 5, so the fresh note opened at the start did not take it.
    EXPECT_EQ(back->id(), 5);
    EXPECT_EQ(body_editor(*back)->toPlainText(), "only");
}

TEST_F(ClosedNotesTest, TheTrayMenuListsTheClosedNotesAndReopensOne) {
    // A fixed clock puts the closing time and the menu's idea of today on the same date, so the
    // entries show just the time, 09:07.
    clock_fn = [] { return QDateTime(QDate(2024, 3, 5), QTime(9, 7, 30)); };
    store_notes(Json::parse(NOTES));
    start();
    ASSERT_TRUE(wait_for([&] { return app->tray() != nullptr; })); // after the first paint
    EXPECT_EQ(app->tray()->tooltip(), "檀屿 · 3 张便条");
    ASSERT_NE(recent_menu(), nullptr);
    EXPECT_FALSE(recent_menu()->isEnabled());

    app->close_note(&note(0));
    app->close_note(&note(0));
    EXPECT_EQ(app->tray()->tooltip(), "檀屿 · 1 张便条");
    app->tray()->fill_menu();
    EXPECT_EQ(labels(app->tray()->menu()),
              (std::vector<std::string>{"新建便条", "显示全部便条", "最近关闭", "便条列表", "-",
                                        "开机自启", "-", "退出应用"}));
    QMenu* recent = recent_menu();
    ASSERT_TRUE(recent->isEnabled());
    // Newest first: the to-do note was closed last. Having no text, it is labelled by its number
    // of items, and the ticked one counts too.
    EXPECT_EQ(labels(recent), (std::vector<std::string>{"待办 · 2 项\t09:07", "first\t09:07"}));

    recent->actions().at(1)->trigger(); // the older one
    // Waits because the reopen need not be finished when trigger() returns.
    ASSERT_TRUE(wait_for([&] { return app->windows.size() == 2; }));
    EXPECT_EQ(note(1).id(), 1);
    EXPECT_EQ(labels(recent_menu()), (std::vector<std::string>{"待办 · 2 项\t09:07"}));
    EXPECT_EQ(app->tray()->tooltip(), "檀屿 · 2 张便条");
}

TEST_F(ClosedNotesTest, AClosedNoteIsDatedByHowLongAgoItClosed) {
    const QDateTime now(QDate(2024, 3, 5), QTime(9, 7, 30));
    const ClosedNote n{Json::parse(R"({"text": "a&b\tc"})"), "2024-03-05T08:00:59"};
    // Closed on the same day, so only the time is shown, with the seconds cut off: 08:00:59 gives
    // 08:00. The ampersand is doubled because a single one marks a shortcut letter in a Qt menu,
    // and the tab in the text becomes a space because a tab separates the right-hand column that
    // holds the time.
    EXPECT_EQ(TrayIcon::entry_text(n, now), "a&&b c\t08:00");
    EXPECT_EQ(TrayIcon::entry_text({n.record, "2024-01-31T23:59:00"}, now),
              "a&&b c\t1月31日 23:59");
    // The calendar year decides, not the distance: a little over two months back, but in 2023, so
    // the year is added.
    EXPECT_EQ(TrayIcon::entry_text({n.record, "2023-12-31T23:59:00"}, now),
              "a&&b c\t2023年12月31日 23:59");
    // A time that cannot be read leaves the entry with its text alone, without the tab.
    EXPECT_EQ(TrayIcon::entry_text({n.record, "garbage"}, now), "a&&b c");
}

} // namespace
} // namespace pindrel::test
