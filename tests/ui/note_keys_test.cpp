// A note without a pointer: Tab and Shift+Tab go round the body (or the input line and
// the list) and the card's drawn controls, a focused control is marked and pressed with
// Space or Return, and the list is ticked, edited and emptied by keys.
#include "app_fixture.h"
#include "probes.h"
#include "ui/note/card_surface.h"
#include "ui/note/todo_entry.h"
#include "ui/todo/inline_editor.h"
#include "ui/todo/todo_canvas.h"

#include <QApplication>
#include <QTextEdit>
#include <QWindow>

namespace pindrel::test {
namespace {

using Names = std::vector<std::string>;

class NoteKeysTest : public AppFixture {
protected:
    NoteWindow& open(const std::string& record) {
        store_notes(Json::array({Json::parse(record)}));
        start();
        NoteWindow& n = note(0);
        EXPECT_TRUE(wait_for([&] { return !probe(n).first_layout_pending(); }));
        n.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(n.window()));
        writes.clear();
        return n;
    }
    // As the system delivers a key: to the window, then to whatever has the focus there.
    static void key(NoteWindow& n, Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        QTest::keyClick(n.window()->windowHandle(), k, mods);
    }
    // Where the keyboard is: a drawn control's name, or the focused widget's role.
    static std::string at(NoteWindow& n) {
        if (probe(n).focus_control()) {
            static const char* const names[] = {"note", "todo", "pin", "plus", "menu", "close"};
            return names[static_cast<int>(*probe(n).focus_control())];
        }
        const QWidget* f = QApplication::focusWidget();
        if (f == body_editor(n))
            return "body";
        if (f == &todo_entry(n))
            return "entry";
        if (f == &todo_list(n))
            return "list";
        return f ? std::string("other ") + f->metaObject()->className() : "none";
    }
    // The box of the pixels that differ between two images of one size.
    static QRect changed(const QImage& a, const QImage& b) {
        QRect box;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
};

const char* NOTE = R"({"id": 1, "text": "body", "mode": "note", "x": 100, "y": 100})";

TEST_F(NoteKeysTest, TabGoesRoundTheBodyAndTheDrawnControls) {
    NoteWindow& n = open(NOTE);
    ASSERT_EQ(at(n), "none");
    const QImage plain = card_surface(n)->shown();
    Names seen;
    for (int i = 0; i < 8; ++i) {
        key(n, Qt::Key_Tab);
        seen.push_back(at(n));
    }
    EXPECT_EQ(seen, (Names{"body", "note", "todo", "pin", "plus", "menu", "close", "body"}));
    EXPECT_TRUE(probe(n).focus_ring()) << "the body shows its ring as after a click";
    // Shift+Tab goes back, from the body round to the close button.
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        key(n, Qt::Key_Backtab, Qt::ShiftModifier);
        seen.push_back(at(n));
    }
    EXPECT_EQ(seen, (Names{"close", "menu", "plus"}));
    EXPECT_FALSE(probe(n).focus_ring());
    // Nothing was typed into the body on the way.
    EXPECT_EQ(body_editor(n)->toPlainText(), "body");
}

TEST_F(NoteKeysTest, TabGoesRoundTheListAsInANoteOpenedAsAList) {
    // A text note builds its list when it first shows it; the keys then go the same way.
    for (const char* opened : {"todo", "note"}) {
        SCOPED_TRACE(opened);
        Json record = Json::parse(NOTE);
        record["mode"] = opened;
        record["todos"] = Json::array({{{"text", "a"}, {"done", false}}});
        NoteWindow& n = open(record.dump());
        n.press_control(CardControl::todo);
        Names seen;
        for (int i = 0; i < 9; ++i) {
            key(n, Qt::Key_Tab);
            seen.push_back(at(n));
        }
        EXPECT_EQ(seen, (Names{"entry", "list", "note", "todo", "pin", "plus", "menu", "close",
                               "entry"}));
        key(n, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(at(n), "close");
        app.reset();
    }
}

TEST_F(NoteKeysTest, AFocusedControlIsMarkedWhereItIsAndOnlyThen) {
    NoteWindow& n = open(NOTE);
    const QImage plain = card_surface(n)->shown();
    key(n, Qt::Key_Tab); // the body
    key(n, Qt::Key_Tab); // 便签
    key(n, Qt::Key_Tab); // 待办
    ASSERT_EQ(at(n), "todo");
    const QImage on_todo = card_surface(n)->shown();
    const CardSegment& todo = n.segments().at(1);
    const QRect seg(int(todo.left / SCALE), int(todo.top / SCALE),
                    int((todo.right - todo.left) / SCALE) + 2,
                    int((todo.bottom - todo.top) / SCALE) + 2);
    const QRect diff = changed(plain, on_todo);
    ASSERT_FALSE(diff.isEmpty()) << "no mark on the focused segment";
    EXPECT_TRUE(seg.adjusted(-4, -4, 4, 4).contains(diff)) << "the mark is beside the segment";
    for (int i = 0; i < 3; ++i)
        key(n, Qt::Key_Tab);
    ASSERT_EQ(at(n), "menu");
    const auto menu = std::find_if(n.buttons().begin(), n.buttons().end(),
                                   [](const CardButton& b) { return b.name == Button::menu; });
    const QPoint c(menu->cx / SCALE, menu->cy / SCALE);
    const QRect button_diff = changed(plain, card_surface(n)->shown());
    ASSERT_FALSE(button_diff.isEmpty());
    EXPECT_TRUE(QRect(c - QPoint(16, 16), QSize(33, 33)).contains(button_diff));
    // A click into the body takes the keyboard off the card: the card is as before, but
    // for the body's ring; with that gone too it is the same to the pixel.
    body_editor(n)->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(wait_for([&] { return at(n) == "body"; }));
    body_editor(n)->clearFocus();
    ASSERT_TRUE(wait_for([&] { return !probe(n).focus_ring(); }));
    EXPECT_EQ(card_surface(n)->shown(), plain);
}

TEST_F(NoteKeysTest, SpaceOrReturnPressesTheFocusedControl) {
    NoteWindow& n = open(NOTE);
    for (int i = 0; i < 4; ++i)
        key(n, Qt::Key_Tab);
    ASSERT_EQ(at(n), "pin");
    key(n, Qt::Key_Space);
    EXPECT_EQ(n.record()["pinned"], false);
    EXPECT_EQ(stored_notes().value()[0]["pinned"], false);
    key(n, Qt::Key_Return);
    EXPECT_EQ(n.record()["pinned"], true);
    // Back to 待办: Return switches the mode, and Tab then reaches the input line.
    key(n, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(at(n), "todo");
    key(n, Qt::Key_Return);
    EXPECT_EQ(n.record()["mode"], "todo");
    for (int i = 0; i < 5; ++i)
        key(n, Qt::Key_Tab);
    EXPECT_EQ(at(n), "entry");
    // The menu button opens the menu where a press on it would.
    for (int i = 0; i < 6; ++i)
        key(n, Qt::Key_Tab);
    ASSERT_EQ(at(n), "menu");
    key(n, Qt::Key_Space);
    ASSERT_TRUE(n.menu() && n.menu()->is_open());
}

TEST_F(NoteKeysTest, TheListIsTickedEditedAndEmptiedByKeys) {
    NoteWindow& n = open(R"({"id": 1, "mode": "todo", "x": 100, "y": 100, "todos": [
        {"text": "a", "done": false}, {"text": "b", "done": false},
        {"text": "c", "done": false}]})");
    key(n, Qt::Key_Tab);
    EXPECT_EQ(at(n), "entry");
    EXPECT_EQ(todo_entry(n).text(), "") << "the prompt goes with the focus";
    key(n, Qt::Key_Tab);
    ASSERT_EQ(at(n), "list");
    TodoCanvas& list = todo_list(n);
    const auto texts = [&] {
        Names out;
        const Json stored = stored_notes().value();
        for (const Json& t : stored[0]["todos"])
            out.push_back(t["text"].get<std::string>() + (t["done"] == true ? "+" : ""));
        return out;
    };
    key(n, Qt::Key_Down);
    ASSERT_TRUE(list.cursor());
    EXPECT_EQ(*list.cursor(), list.keys()[0]);
    EXPECT_TRUE(probe(list).rows().at(list.keys()[0]).state.hover) << "the cursor's row is marked";
    key(n, Qt::Key_Space);
    EXPECT_EQ(texts(), (Names{"a+", "b", "c"}));
    key(n, Qt::Key_Down);
    key(n, Qt::Key_Delete);
    EXPECT_EQ(texts(), (Names{"a+", "c"}));
    EXPECT_EQ(*list.cursor(), list.keys()[1]) << "the cursor stays at its place";
    key(n, Qt::Key_Up);
    key(n, Qt::Key_Up); // stops at the first
    EXPECT_EQ(*list.cursor(), list.keys()[0]);
    // F2 edits the item; Return commits and gives the keys back to the list.
    key(n, Qt::Key_F2);
    ASSERT_TRUE(probe(list).editor());
    QTest::keyClicks(probe(list).editor(), "x");
    QTest::keyClick(probe(list).editor(), Qt::Key_Return);
    EXPECT_EQ(texts(), (Names{"x+", "c"}));
    EXPECT_EQ(at(n), "list");
    key(n, Qt::Key_Down);
    key(n, Qt::Key_Return);
    ASSERT_TRUE(probe(list).editor());
    QTest::keyClick(probe(list).editor(), Qt::Key_Escape);
    key(n, Qt::Key_Delete);
    key(n, Qt::Key_Delete);
    EXPECT_EQ(texts(), Names{});
    EXPECT_FALSE(list.cursor());
    key(n, Qt::Key_Down); // an empty list has nothing to move over
    EXPECT_FALSE(list.cursor());
}

TEST_F(NoteKeysTest, TheCursorsRowIsScrolledIntoView) {
    Json record = Json::parse(R"({"id": 1, "mode": "todo", "x": 100, "y": 100})");
    for (int i = 0; i < 30; ++i)
        record["todos"].push_back({{"text", "item " + std::to_string(i)}, {"done", false}});
    NoteWindow& n = open(record.dump());
    TodoCanvas& list = todo_list(n);
    ASSERT_TRUE(probe(list).scrollable());
    key(n, Qt::Key_Tab);
    key(n, Qt::Key_Tab);
    ASSERT_EQ(at(n), "list");
    const int h = list.viewport()->height();
    const auto in_view = [&](std::size_t i) {
        const int top = TodoCanvas::row_top(i);
        return top >= list.view_top() && top + ROW_H <= list.view_top() + h;
    };
    key(n, Qt::Key_Up); // from nothing to the last item, at the bottom of the list
    EXPECT_EQ(*list.cursor(), list.keys()[29]);
    EXPECT_TRUE(in_view(29)) << list.view_top();
    EXPECT_TRUE(probe(list).rows().at(list.keys()[29]).state.hover);
    for (int i = 0; i < 29; ++i) {
        key(n, Qt::Key_Up);
        ASSERT_TRUE(in_view(28 - i)) << i;
    }
    EXPECT_EQ(*list.cursor(), list.keys()[0]);
    key(n, Qt::Key_Space);
    EXPECT_EQ(stored_notes().value()[0]["todos"][0]["done"], true);
}

} // namespace
} // namespace pindrel::test
