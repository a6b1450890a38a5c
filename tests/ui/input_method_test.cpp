// Chinese typed through an input method, as Qt hands it over (a composition
// shown in place, then the committed text), lands at the caret of the body editor, the
// to-do input line and the inline editor; and the body editor's undo and redo keys.
#include "app_fixture.h"
#include "probes.h"
#include "ui/note/todo_entry.h"
#include "ui/todo/inline_editor.h"
#include "ui/todo/todo_canvas.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTextEdit>

namespace pindrel::test {
namespace {

// Input method events are sent straight to three editors, first a composition and then a commit,
// and only the commit may reach the text. Each test starts with open(), which stores one record,
// starts the program and waits for a laid-out, active window; the editor must then have the focus
// before anything is typed. The two one-line editors share compose_into_line, while the body
// editor, a QTextEdit, goes through the same steps in its own test. Results are read from the
// widget and then from the note's record or the stored notes.
const QString HELLO = QString::fromUtf8("你好");
const QString WITH_HELLO = QString::fromUtf8("a你好b");

// The events below are sent directly to the widget, past the route a real input method takes.
// Without this check the tests could pass on an editor that no input method would ever be offered.
bool takes_input_method(QWidget* w) {
    return w->testAttribute(Qt::WA_InputMethodEnabled) &&
           w->inputMethodQuery(Qt::ImEnabled).toBool();
}

class InputMethodTest : public AppFixture {
protected:
    NoteWindow& open(const std::string& record) {
        store_notes(Json::array({Json::parse(record)}));
        start();
        NoteWindow& n = note(0);
        // EXPECT and not ASSERT, because gtest's fatal checks need a function returning void and
        // this one returns a reference. A failure here is recorded and the test goes on.
        EXPECT_TRUE(wait_for([&] { return !probe(n).first_layout_pending(); }));
        n.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(n.window()));
        return n;
    }
    static void focus(QWidget* w) {
        w->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(wait_for([w] { return w->hasFocus(); }));
    }
    // Composes "你好" into a line editor holding "ab" with the caret after "a".
    static void compose_into_line(QLineEdit* line) {
        ASSERT_TRUE(takes_input_method(line));
        line->setText("ab");
        // A caret between the two letters tells an insertion from an append: the commit must give
        // "a你好b", and the caret moves from 1 to 3, past the two new characters.
        line->setCursorPosition(1);
        QInputMethodEvent composing(QStringLiteral("ni"), {});
        QCoreApplication::sendEvent(line, &composing);
        EXPECT_EQ(line->text(), "ab") << "a composition is not text yet";
        QInputMethodEvent done;
        done.setCommitString(HELLO);
        QCoreApplication::sendEvent(line, &done);
        EXPECT_EQ(line->text(), WITH_HELLO);
        EXPECT_EQ(line->cursorPosition(), 3);
    }
};

TEST_F(InputMethodTest, BodyEditorTakesTheCommittedTextAtTheCaretAndSavesIt) {
    NoteWindow& n = open(R"({"id": 1, "text": "ab", "x": 100, "y": 100})");
    focus(body_editor(n));
    ASSERT_TRUE(takes_input_method(body_editor(n)));
    // textCursor() hands out a copy, so moving it has no effect on the editor until setTextCursor
    // puts it back.
    QTextCursor caret = body_editor(n)->textCursor();
    caret.setPosition(1);
    body_editor(n)->setTextCursor(caret);

    QInputMethodEvent composing(QStringLiteral("nihao"), {});
    QCoreApplication::sendEvent(body_editor(n), &composing);
    EXPECT_EQ(body_editor(n)->toPlainText(), "ab") << "a composition is not text yet";
    QInputMethodEvent done;
    done.setCommitString(HELLO);
    QCoreApplication::sendEvent(body_editor(n), &done);
    EXPECT_EQ(body_editor(n)->toPlainText(), WITH_HELLO);
    EXPECT_EQ(body_editor(n)->textCursor().position(), 3);

    // A commit is an edit like a typed key: it is saved, without the composition.
    ASSERT_TRUE(wait_for([&] { return !writes.empty(); }));
    EXPECT_EQ(stored_notes().value()[0]["text"], WITH_HELLO.toStdString());
    // And it is undone as one step.
    QTest::keyClick(body_editor(n), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(body_editor(n)->toPlainText(), "ab");
}

TEST_F(InputMethodTest, InputLineTakesTheCommittedTextAndAddsIt) {
    NoteWindow& n = open(R"({"id": 1, "mode": "todo", "x": 100, "y": 100})");
    focus(&todo_entry(n));
    compose_into_line(&todo_entry(n));
    QTest::keyClick(&todo_entry(n), Qt::Key_Return);
    const Json& todos = n.record()["todos"];
    ASSERT_EQ(todos.size(), 1u);
    EXPECT_EQ(todos[0]["text"], WITH_HELLO.toStdString());
    EXPECT_EQ(todo_entry(n).text(), "");
}

TEST_F(InputMethodTest, InlineEditorTakesTheCommittedTextAndCommitsIt) {
    NoteWindow& n = open(
        R"({"id": 1, "mode": "todo", "todos": [{"text": "x", "done": false}], "x": 100, "y": 100})");
    TodoCanvas& list = todo_list(n);
    list.start_edit(list.keys().at(0));
    ASSERT_TRUE(probe(list).editor());
    // Setting the line to "ab" in compose_into_line replaces the item's "x", which is why the
    // stored text below has no trace of it.
    InlineEditor* editor = probe(list).editor();
    ASSERT_TRUE(wait_for([&] { return editor->hasFocus(); }));
    compose_into_line(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    // The list is asked for its editor again here, since the pointer taken above need not outlive
    // the commit.
    EXPECT_TRUE(wait_for([&] { return !probe(list).editor(); }));
    EXPECT_EQ(n.record()["todos"][0]["text"], WITH_HELLO.toStdString());
}

TEST_F(InputMethodTest, BodyEditorUndoesAndRedoesWithTheUsualKeys) {
    NoteWindow& n = open(R"({"id": 1, "text": "ab", "x": 100, "y": 100})");
    focus(body_editor(n));
    body_editor(n)->moveCursor(QTextCursor::End);
    QTest::keyClick(body_editor(n), '!');
    ASSERT_EQ(body_editor(n)->toPlainText(), "ab!");

    QTest::keyClick(body_editor(n), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(body_editor(n)->toPlainText(), "ab");
    QTest::keyClick(body_editor(n), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(body_editor(n)->toPlainText(), "ab!");
    // The loaded text is no step to undo.
    QTest::keyClick(body_editor(n), Qt::Key_Z, Qt::ControlModifier);
    // The first undo takes the "!" away; this second one would empty the editor if loading the
    // text had been recorded as a step.
    QTest::keyClick(body_editor(n), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(body_editor(n)->toPlainText(), "ab");
    // A save of "ab!" may have been written on the way, so the wait looks at the stored text and
    // not just for any write.
    ASSERT_TRUE(
        wait_for([&] { return !writes.empty() && stored_notes().value()[0]["text"] == "ab"; }));
}

} // namespace
} // namespace pindrel::test
