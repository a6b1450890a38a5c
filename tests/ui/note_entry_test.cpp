// The body editor's focus ring, and the to-do input line: its prompt and adding items.
#include "app_fixture.h"
#include "probes.h"
#include "render/draw/qt_colour.h"
#include "ui/note/todo_entry.h"
#include "ui/todo/todo_canvas.h"

#include <QTextEdit>

namespace pindrel::test {
namespace {

const QString PROMPT = QString::fromUtf8(NoteWindow::TODO_PROMPT);

class EntryTest : public AppFixture {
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
    static QColor text_colour(NoteWindow& n) {
        return n.todo_entry().palette().color(QPalette::Text);
    }
    static bool shows_prompt(NoteWindow& n) {
        return n.todo_entry().text() == PROMPT && text_colour(n) == qcolor(n.pal->dim);
    }
    static void focus(QWidget* w) {
        w->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(wait_for([w] { return w->hasFocus(); }));
    }
    static void unfocus(QWidget* w) {
        w->clearFocus();
        ASSERT_TRUE(wait_for([w] { return !w->hasFocus(); }));
    }
    // Types `typed` into the focused input line and presses Enter.
    static void enter(NoteWindow& n, const QString& typed) {
        n.todo_entry().clear();
        n.todo_entry().insert(typed); // as typed, also where no key makes the characters
        QTest::keyClick(&n.todo_entry(), Qt::Key_Return);
    }
};

const char* TODO_NOTE = R"({"id": 1, "mode": "todo", "x": 100, "y": 100})";

TEST_F(EntryTest, ThePromptGoesWithTheFocusAndComesBackOnlyWhenTheLineIsBlank) {
    NoteWindow& n = open(TODO_NOTE);
    EXPECT_TRUE(shows_prompt(n));
    EXPECT_EQ(PROMPT.size(), 11);

    focus(&n.todo_entry());
    EXPECT_EQ(n.todo_entry().text(), "");
    EXPECT_EQ(text_colour(n), qcolor(n.pal->fg));

    // Only spaces: nothing is added, the spaces stay until the focus leaves.
    enter(n, "   ");
    EXPECT_EQ(n.todo_entry().text(), "   ");
    unfocus(&n.todo_entry());
    EXPECT_TRUE(shows_prompt(n));

    // Typed text survives leaving and coming back.
    focus(&n.todo_entry());
    QTest::keyClicks(&n.todo_entry(), "half");
    unfocus(&n.todo_entry());
    EXPECT_EQ(n.todo_entry().text(), "half");
    EXPECT_EQ(text_colour(n), qcolor(n.pal->fg));
    focus(&n.todo_entry());
    EXPECT_EQ(n.todo_entry().text(), "half");

    // The prompt itself is never an item, nor is the prompt with spaces around it.
    n.todo_entry().setText(PROMPT);
    n.add_todo();
    n.todo_entry().setText("  " + PROMPT + " ");
    n.add_todo();
    EXPECT_FALSE(n.data.contains("todos"));
    EXPECT_TRUE(writes.empty());
}

TEST_F(EntryTest, EnterAppendsTheTrimmedTextEmptiesTheLineAndSaves) {
    // The record has no list yet: the first item creates it.
    NoteWindow& n = open(TODO_NOTE);
    focus(&n.todo_entry());
    struct Case {
        QString typed;
        const char* stored;
    };
    const Case cases[] = {
        {"  buy milk  ", "buy milk"},
        {QString::fromUtf8("\u3000买菜 两斤\u3000"), "买菜 两斤"}, // full-width spaces too
        {"a", "a"},
        // Pasted lines run on as one, a space where each break was.
        {QString::fromUtf8("one\ntwo\r\nthree\u2029four\n"), "one two three four"},
    };
    Json expected = Json::array();
    for (const Case& c : cases) {
        const std::size_t before = writes.size();
        enter(n, c.typed);
        expected.push_back({{"text", c.stored}, {"done", false}});
        EXPECT_EQ(n.data["todos"], expected);
        EXPECT_EQ(n.todo_entry().text(), "") << "emptied, without the prompt";
        EXPECT_TRUE(n.todo_entry().hasFocus());
        EXPECT_EQ(text_colour(n), qcolor(n.pal->fg));
        ASSERT_EQ(writes.size(), before + 1);
        EXPECT_EQ(stored_notes().value()[0]["todos"], expected);
        EXPECT_EQ(n.todo_canvas().keys().size(), expected.size());
    }
    // Items are written with their members in this order.
    const Json last = stored_notes().value()[0]["todos"].back();
    EXPECT_EQ(last.begin().key(), "text");
    unfocus(&n.todo_entry());
    EXPECT_TRUE(shows_prompt(n));
}

TEST_F(EntryTest, AddingKeepsTheItemsAlreadyThereAndTheTypedBody) {
    NoteWindow& n = open(
        R"({"id": 1, "mode": "todo", "text": "body", "todos": [{"text": "old", "done": true}]})");
    focus(&n.todo_entry());
    enter(n, "new");
    const Json stored = stored_notes().value()[0];
    EXPECT_EQ(stored["todos"], Json::parse(R"([{"text": "old", "done": true},
                                               {"text": "new", "done": false}])"));
    EXPECT_EQ(stored["text"], "body");
}

TEST_F(EntryTest, OnlyTheBodyEditorsFocusDrawsTheRing) {
    NoteWindow& n = open(R"({"id": 1, "x": 100, "y": 100})");
    int renders = probe(n).render_count();
    focus(n.text);
    EXPECT_TRUE(n.focus_ring);
    EXPECT_EQ(probe(n).render_count(), renders + 1);
    unfocus(n.text);
    EXPECT_FALSE(n.focus_ring);
    EXPECT_EQ(probe(n).render_count(), renders + 2);

    n.switch_mode(NoteMode::todo);
    renders = probe(n).render_count();
    focus(&n.todo_entry());
    EXPECT_FALSE(n.focus_ring);
    EXPECT_EQ(probe(n).render_count(), renders);
}

TEST_F(EntryTest, ThePromptKeepsItsColourThroughResizeModeAndThemeChanges) {
    NoteWindow& n = open(TODO_NOTE);
    n.win->resize(500, 420);
    ASSERT_TRUE(wait_for([&] { return probe(n).last_size() == QSize(500, 420); }));
    EXPECT_TRUE(shows_prompt(n));
    n.switch_mode(NoteMode::note);
    n.switch_mode(NoteMode::todo);
    EXPECT_TRUE(shows_prompt(n));
    n.apply_theme("ink", std::nullopt);
    EXPECT_TRUE(shows_prompt(n));

    // Typed text takes the new palette's text colour instead.
    focus(&n.todo_entry());
    QTest::keyClicks(&n.todo_entry(), "x");
    n.apply_theme("glass", std::nullopt);
    EXPECT_EQ(text_colour(n), qcolor(n.pal->fg));
}

} // namespace
} // namespace pindrel::test
