// Saving: the delayed save of typed text, closing, quitting and the last note.
#include "app_fixture.h"
#include "probes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>
#include <QTimer>

namespace pindrel::test {
namespace {

class SaveTest : public AppFixture {
protected:
    // Types `keys` into a note's editor, one key every `gap_ms`, from the event loop;
    // returns once the last key is in, with the time of that key.
    qint64 type_slowly(NoteWindow& n, const QString& keys, int gap_ms) {
        int next = 0;
        qint64 last = -1;
        QTimer typist;
        typist.setInterval(gap_ms);
        QObject::connect(&typist, &QTimer::timeout, [&] {
            QTest::keyClick(body_editor(n), keys.at(next).toLatin1());
            last = clock.elapsed();
            if (++next == keys.size())
                typist.stop();
        });
        typist.start();
        EXPECT_TRUE(wait_for([&] { return next == keys.size(); }, 10000));
        return last;
    }

    // Keys that carry text beyond ASCII, as a keyboard layout or input method gives them.
    static void type_text(QWidget* widget, const QString& text) {
        // No key code stands for such text, so the event carries it only in its text field.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }

    // Throws when the file is missing, cannot be parsed or has no such record, which gtest reports
    // as a failure of the test.
    Json stored_record(std::size_t index) { return stored_notes().value().at(index); }
};

TEST_F(SaveTest, TypingWritesOnce600msAfterTheLastKey) {
    start();
    writes.clear();
    NoteWindow& n = note(0);
    // Two seconds of typing without a pause.
    const qint64 last_key = type_slowly(n, "abcdefghijklmn", 150);
    EXPECT_TRUE(writes.empty()) << "written while typing";
    ASSERT_TRUE(wait_for([&] { return !writes.empty(); }));
    const qint64 delay = writes[0].at_ms - last_key;
    EXPECT_GE(delay, 590);
    EXPECT_LT(delay, 1000);
    // Once no job is left, nothing can still add a second write, so the count below is final.
    ASSERT_TRUE(wait_for([&] { return probe(*app).save_jobs().empty(); }));
    EXPECT_EQ(writes.size(), 1u);
    EXPECT_EQ(stored_record(0)["text"], "abcdefghijklmn");
}

TEST_F(SaveTest, TwoNotesHaveIndependentDelays) {
    start();
    app->add_note();
    writes.clear();
    QTest::keyClick(body_editor(note(0)), 'a');
    const qint64 first_key = clock.elapsed();
    ASSERT_TRUE(wait_for([&] { return clock.elapsed() - first_key >= 300; }));
    QTest::keyClick(body_editor(note(1)), 'b');
    const qint64 second_key = clock.elapsed();

    ASSERT_TRUE(wait_for([&] { return writes.size() == 2; }));
    EXPECT_GE(writes[0].at_ms - first_key, 590);
    EXPECT_LT(writes[0].at_ms - first_key, second_key + 590 - first_key);
    EXPECT_GE(writes[1].at_ms - second_key, 590);
    // Each delay collects its own note; every write holds the whole list.
    const Json after_first = parse_stored_text(writes[0].content).value();
    EXPECT_EQ(after_first[0]["text"], "a");
    EXPECT_EQ(after_first[1]["text"], "");
    const Json after_second = parse_stored_text(writes[1].content).value();
    EXPECT_EQ(after_second[0]["text"], "a");
    EXPECT_EQ(after_second[1]["text"], "b");
}

TEST_F(SaveTest, KeysThatChangeNothingStillSaveAndUndoKeepsTheLoadedText) {
    store_notes(Json::parse(R"([{"id": 1, "text": "keep me"}])"));
    start();
    NoteWindow& n = note(0);
    QTest::keyClick(body_editor(n), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(body_editor(n), Qt::Key_Left);
    EXPECT_EQ(body_editor(n)->toPlainText(), "keep me");
    ASSERT_TRUE(wait_for([&] { return writes.size() == 1; }));
    EXPECT_EQ(stored_record(0)["text"], "keep me");

    // Undo of a real edit is an edit of its own.
    QTest::keyClick(body_editor(n), Qt::Key_End);
    QTest::keyClick(body_editor(n), '!');
    ASSERT_TRUE(wait_for([&] { return writes.size() == 2; }));
    EXPECT_EQ(stored_record(0)["text"], "keep me!");
    body_editor(n)->undo();
    EXPECT_EQ(body_editor(n)->toPlainText(), "keep me");
    ASSERT_TRUE(wait_for([&] { return writes.size() == 3; }));
    EXPECT_EQ(stored_record(0)["text"], "keep me");
}

TEST_F(SaveTest, LineBreaksAndWideTextAreStoredAsTyped) {
    start();
    NoteWindow& n = note(0);
    type_text(body_editor(n), QStringLiteral("第一行 🌸"));
    QTest::keyClick(body_editor(n), Qt::Key_Return);
    QTest::keyClick(body_editor(n), Qt::Key_Return, Qt::ShiftModifier);
    type_text(body_editor(n), QString::fromUtf8("tail\u00a0end"));
    n.save();
    EXPECT_EQ(stored_record(0)["text"], "第一行 🌸\n\ntail\u00a0end");
}

TEST_F(SaveTest, ClosingBeforeTheDelaySavesTheTypingThenTheNoteLeaves) {
    start();
    app->add_note();
    writes.clear();
    QTest::keyClicks(body_editor(note(0)), "gone");
    app->close_note(&note(0));
    // The typing first, so that the closed entry and the notes file hold the same note
    // until it leaves; then the delayed save has nothing left to write.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(parse_stored_text(writes[0].content).value()[0]["text"], "gone");
    EXPECT_EQ(parse_stored_text(writes[1].content)->size(), 1u);
    ASSERT_TRUE(wait_for([&] { return probe(*app).save_jobs().empty(); }));
    EXPECT_EQ(writes.size(), 2u);
    EXPECT_EQ(app->windows.size(), 1u);
    EXPECT_FALSE(app->ended());
}

TEST_F(SaveTest, QuitCollectsEveryNoteThenWritesOnceThenTheSettings) {
    store_notes(Json::parse(R"([{"id": 1, "text": ""}, {"id": 2, "text": ""},
                                {"id": 3, "text": ""}])"));
    start();
    ASSERT_EQ(app->windows.size(), 3u);
    QTest::keyClicks(body_editor(note(0)), "one");
    QTest::keyClicks(body_editor(note(1)), "two");
    QTest::keyClicks(body_editor(note(2)), "three");
    app->quit_app();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_TRUE(app->ended());

    const Json backup = parse_stored_text(read_file(backup_file()).value()).value();
    EXPECT_EQ(backup[0]["text"], "");
    EXPECT_EQ(stored_record(0)["text"], "one");
    EXPECT_EQ(stored_record(1)["text"], "two");
    EXPECT_EQ(stored_record(2)["text"], "three");
    EXPECT_EQ(read_file(config_file()),
              "{\r\n  \"autostart\": false,\r\n  \"style\": \"skeuo\",\r\n  \"color\": "
              "\"yellow\",\r\n  \"font\": \"auto\"\r\n}");

    // The main window goes, and with it the saves the typing had asked for.
    ASSERT_TRUE(wait_for([&] { return app->root == nullptr; }));
    EXPECT_TRUE(probe(*app).save_jobs().empty());
    EXPECT_EQ(writes.size(), 1u);
}

TEST_F(SaveTest, ClosingTheLastNoteEndsTheProgramWithEverythingSaved) {
    store_notes(Json::parse(R"([{"id": 1, "text": "old"}, "kept entry"])"));
    start();
    QTest::keyClicks(body_editor(note(0)), " edit");
    app->close_note(&note(0));
    EXPECT_TRUE(app->ended());
    EXPECT_TRUE(app->windows.empty());
    EXPECT_EQ(stored_notes(), Json::parse(R"(["kept entry"])"));
    EXPECT_TRUE(fs::exists(config_file()));
    ASSERT_TRUE(wait_for([&] { return app->root == nullptr; }));

    // The next start finds no note it could open and makes a new one.
    app.reset();
    writes.clear();
    start();
    ASSERT_EQ(app->windows.size(), 1u);
    EXPECT_EQ(note(0).id(), 1);
    EXPECT_EQ(stored_notes()->size(), 2u);
}

} // namespace
} // namespace pindrel::test
