// Chinese typed through an input method, as the toolkit hands it over (a composition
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

const QString HELLO = QString::fromUtf8("你好");
const QString WITH_HELLO = QString::fromUtf8("a你好b");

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
        EXPECT_TRUE(wait_for([&] { return !probe(n).first_layout_pending(); }));
        n.win->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(n.win));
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
    focus(n.text);
    ASSERT_TRUE(takes_input_method(n.text));
    QTextCursor caret = n.text->textCursor();
    caret.setPosition(1);
    n.text->setTextCursor(caret);

    QInputMethodEvent composing(QStringLiteral("nihao"), {});
    QCoreApplication::sendEvent(n.text, &composing);
    EXPECT_EQ(n.text->toPlainText(), "ab") << "a composition is not text yet";
    QInputMethodEvent done;
    done.setCommitString(HELLO);
    QCoreApplication::sendEvent(n.text, &done);
    EXPECT_EQ(n.text->toPlainText(), WITH_HELLO);
    EXPECT_EQ(n.text->textCursor().position(), 3);

    // A commit is an edit like a typed key: it is saved, without the composition.
    ASSERT_TRUE(wait_for([&] { return !writes.empty(); }));
    EXPECT_EQ(stored_notes().value()[0]["text"], WITH_HELLO.toStdString());
    // And it is undone as one step.
    QTest::keyClick(n.text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(n.text->toPlainText(), "ab");
}

TEST_F(InputMethodTest, InputLineTakesTheCommittedTextAndAddsIt) {
    NoteWindow& n = open(R"({"id": 1, "mode": "todo", "x": 100, "y": 100})");
    focus(&n.todo_entry());
    compose_into_line(&n.todo_entry());
    QTest::keyClick(&n.todo_entry(), Qt::Key_Return);
    const Json& todos = n.data["todos"];
    ASSERT_EQ(todos.size(), 1u);
    EXPECT_EQ(todos[0]["text"], WITH_HELLO.toStdString());
    EXPECT_EQ(n.todo_entry().text(), "");
}

TEST_F(InputMethodTest, InlineEditorTakesTheCommittedTextAndCommitsIt) {
    NoteWindow& n = open(
        R"({"id": 1, "mode": "todo", "todos": [{"text": "x", "done": false}], "x": 100, "y": 100})");
    TodoCanvas& list = n.todo_canvas();
    list.start_edit(list.keys().at(0));
    ASSERT_TRUE(probe(list).editor());
    InlineEditor* editor = probe(list).editor();
    ASSERT_TRUE(wait_for([&] { return editor->hasFocus(); }));
    compose_into_line(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(wait_for([&] { return !probe(list).editor(); }));
    EXPECT_EQ(n.data["todos"][0]["text"], WITH_HELLO.toStdString());
}

TEST_F(InputMethodTest, BodyEditorUndoesAndRedoesWithTheUsualKeys) {
    NoteWindow& n = open(R"({"id": 1, "text": "ab", "x": 100, "y": 100})");
    focus(n.text);
    n.text->moveCursor(QTextCursor::End);
    QTest::keyClick(n.text, '!');
    ASSERT_EQ(n.text->toPlainText(), "ab!");

    QTest::keyClick(n.text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(n.text->toPlainText(), "ab");
    QTest::keyClick(n.text, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(n.text->toPlainText(), "ab!");
    // The loaded text is no step to undo.
    QTest::keyClick(n.text, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(n.text, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(n.text->toPlainText(), "ab");
    ASSERT_TRUE(
        wait_for([&] { return !writes.empty() && stored_notes().value()[0]["text"] == "ab"; }));
}

} // namespace
} // namespace pindrel::test
