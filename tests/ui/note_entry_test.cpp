// The body editor's focus ring, and the to-do input line: its prompt and adding items.
#include "app_fixture.h"
#include "probes.h"
#include "render/draw/qt_colour.h"
#include "ui/note/todo_entry.h"
#include "ui/todo/todo_canvas.h"

#include <QTextEdit>

namespace pindrel::test {
namespace {

const QString PROMPT = QString::fromUtf8(TodoEntry::PROMPT);

class EntryTest : public AppFixture {
protected:
    NoteWindow& open(const std::string& record) {
        store_notes(Json::array({Json::parse(record)}));
        start();
        NoteWindow& n = note(0);
        EXPECT_TRUE(wait_for([&] { return !probe(n).first_layout_pending(); }));
        n.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(n.window()));
        return n;
    }
    static QColor text_colour(NoteWindow& n) {
        return todo_entry(n).palette().color(QPalette::Text);
    }
    static bool shows_prompt(NoteWindow& n) {
        return todo_entry(n).text() == PROMPT && text_colour(n) == qcolor(n.palette().dim);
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
        todo_entry(n).clear();
        todo_entry(n).insert(typed); // as typed, also where no key makes the characters
        QTest::keyClick(&todo_entry(n), Qt::Key_Return);
    }
};

const char* TODO_NOTE = R"({"id": 1, "mode": "todo", "x": 100, "y": 100})";

TEST_F(EntryTest, ThePromptGoesWithTheFocusAndComesBackOnlyWhenTheLineIsBlank) {
    NoteWindow& n = open(TODO_NOTE);
    EXPECT_TRUE(shows_prompt(n));
    EXPECT_EQ(PROMPT.size(), 11);

    focus(&todo_entry(n));
    EXPECT_EQ(todo_entry(n).text(), "");
    EXPECT_EQ(text_colour(n), qcolor(n.palette().fg));

    // Only spaces: nothing is added, the spaces stay until the focus leaves.
    enter(n, "   ");
    EXPECT_EQ(todo_entry(n).text(), "   ");
    unfocus(&todo_entry(n));
    EXPECT_TRUE(shows_prompt(n));

    // Typed text survives leaving and coming back.
    focus(&todo_entry(n));
    QTest::keyClicks(&todo_entry(n), "half");
    unfocus(&todo_entry(n));
    EXPECT_EQ(todo_entry(n).text(), "half");
    EXPECT_EQ(text_colour(n), qcolor(n.palette().fg));
    focus(&todo_entry(n));
    EXPECT_EQ(todo_entry(n).text(), "half");

    // The prompt itself is never an item, nor is the prompt with spaces around it.
    todo_entry(n).setText(PROMPT);
    press_return(n);
    todo_entry(n).setText("  " + PROMPT + " ");
    press_return(n);
    EXPECT_FALSE(n.record().contains("todos"));
    EXPECT_TRUE(writes.empty());
}

TEST_F(EntryTest, EnterAppendsTheTrimmedTextEmptiesTheLineAndSaves) {
    // The record has no list yet: the first item creates it.
    NoteWindow& n = open(TODO_NOTE);
    focus(&todo_entry(n));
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
        EXPECT_EQ(n.record()["todos"], expected);
        EXPECT_EQ(todo_entry(n).text(), "") << "emptied, without the prompt";
        EXPECT_TRUE(todo_entry(n).hasFocus());
        EXPECT_EQ(text_colour(n), qcolor(n.palette().fg));
        ASSERT_EQ(writes.size(), before + 1);
        EXPECT_EQ(stored_notes().value()[0]["todos"], expected);
        EXPECT_EQ(todo_list(n).keys().size(), expected.size());
    }
    // Items are written with their members in this order.
    const Json last = stored_notes().value()[0]["todos"].back();
    EXPECT_EQ(last.begin().key(), "text");
    unfocus(&todo_entry(n));
    EXPECT_TRUE(shows_prompt(n));
}

TEST_F(EntryTest, AddingKeepsTheItemsAlreadyThereAndTheTypedBody) {
    NoteWindow& n = open(
        R"({"id": 1, "mode": "todo", "text": "body", "todos": [{"text": "old", "done": true}]})");
    focus(&todo_entry(n));
    enter(n, "new");
    const Json stored = stored_notes().value()[0];
    EXPECT_EQ(stored["todos"], Json::parse(R"([{"text": "old", "done": true},
                                               {"text": "new", "done": false}])"));
    EXPECT_EQ(stored["text"], "body");
}

TEST_F(EntryTest, OnlyTheBodyEditorsFocusDrawsTheRing) {
    NoteWindow& n = open(R"({"id": 1, "x": 100, "y": 100})");
    int renders = probe(n).render_count();
    focus(body_editor(n));
    EXPECT_TRUE(probe(n).focus_ring());
    EXPECT_EQ(probe(n).render_count(), renders + 1);
    unfocus(body_editor(n));
    EXPECT_FALSE(probe(n).focus_ring());
    EXPECT_EQ(probe(n).render_count(), renders + 2);

    n.press_control(CardControl::todo);
    renders = probe(n).render_count();
    focus(&todo_entry(n));
    EXPECT_FALSE(probe(n).focus_ring());
    EXPECT_EQ(probe(n).render_count(), renders);
}

TEST_F(EntryTest, ThePromptKeepsItsColourThroughResizeModeAndThemeChanges) {
    NoteWindow& n = open(TODO_NOTE);
    n.window()->resize(500, 420);
    ASSERT_TRUE(wait_for([&] { return probe(n).last_size() == QSize(500, 420); }));
    EXPECT_TRUE(shows_prompt(n));
    n.press_control(CardControl::note);
    n.press_control(CardControl::todo);
    EXPECT_TRUE(shows_prompt(n));
    n.apply_theme("ink", std::nullopt);
    EXPECT_TRUE(shows_prompt(n));

    // Typed text takes the new palette's text colour instead.
    focus(&todo_entry(n));
    QTest::keyClicks(&todo_entry(n), "x");
    n.apply_theme("glass", std::nullopt);
    EXPECT_EQ(text_colour(n), qcolor(n.palette().fg));
}

} // namespace
} // namespace pindrel::test
