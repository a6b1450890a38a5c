// The to-do list of a real note in to-do mode: rows, scrolling, the pointer zones, row
// identity and the inline editor, driven with QTest input and checked in the notes file.
#include "app_fixture.h"
#include "probes.h"
#include "ui/note/todo_entry.h"
#include "ui/todo/inline_editor.h"
#include "ui/todo/todo_canvas.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <set>

namespace pindrel::test {
namespace {

using RowKey = TodoCanvas::RowKey;

class TodoCanvasTest : public AppFixture {
protected:
    // One note in to-do mode with these items, shown at w x h and active.
    TodoCanvas& open(const Json& todos, int w = 340, int h = 380) {
        Json record = Json::parse(R"({"id": 1, "text": "body", "mode": "todo"})");
        record["todos"] = todos;
        record["w"] = w;
        record["h"] = h;
        store_notes(Json::array({record}));
        start();
        NoteWindow& n = note(0);
        EXPECT_TRUE(wait_for([&] { return !probe(n).first_layout_pending(); }));
        n.window()->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(n.window()));
        writes.clear();
        return todo_list(n);
    }

    static Json items(std::initializer_list<const char*> texts) {
        Json list = Json::array();
        for (const char* t : texts)
            list.push_back({{"text", t}, {"done", false}});
        return list;
    }

    NoteWindow& n() { return note(0); }
    TodoCanvas& list() { return todo_list(n()); }
    QWidget* vp() { return list().viewport(); }
    Json& todos() { return n().list_record()["todos"]; }
    Json stored_todos() { return stored_notes().value().at(0)["todos"]; }

    // Points of row i in viewport coordinates at scale 1: its centre line crosses the
    // check mark, the text and the delete mark.
    static int row_cy(int i) { return 6 + 50 * i + 21; }
    QPoint check_at(int i) { return QPoint(26, row_cy(i) - list().view_top()); }
    QPoint text_at(int i) { return QPoint(150, row_cy(i) - list().view_top()); }
    QPoint del_at(int i) { return QPoint(vp()->width() - 26, row_cy(i) - list().view_top()); }

    void press(QPoint at) { QTest::mouseClick(vp(), Qt::LeftButton, Qt::NoModifier, at); }
    // Sent straight to the list: Qt drops a move to where the pointer already is,
    // which another test may have left it at.
    void move(QPoint at) {
        QMouseEvent e(QEvent::MouseMove, at, vp()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(vp(), &e);
    }

    void wheel(int delta, int pixels = 0) {
        const QPointF at(100, 50);
        QWheelEvent e(at, vp()->mapToGlobal(at), QPoint(0, pixels), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp(), &e);
    }

    InlineEditor* editor() { return probe(list()).editor(); }

    // Items "item 0", "item 1", ...; every seventh done, every fifth too long for its row.
    static Json numbered(int count) {
        Json list = Json::array();
        for (int i = 0; i < count; ++i) {
            std::string text = "item " + std::to_string(i);
            if (i % 5 == 3)
                text += " 整理书架，把旧杂志送去回收站，顺便买两盒新的文件夹";
            list.push_back({{"text", text}, {"done", i % 7 == 0}});
        }
        return list;
    }

    // What the view shows.
    static QImage shown(TodoCanvas& c) {
        return c.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The view as drawing every row of the list afresh and painting all of them at their
    // places would show it.
    QImage full_render(TodoCanvas& c) {
        QWidget* v = c.viewport();
        const qreal dpr = v->devicePixelRatioF();
        QImage img(v->size() * dpr, QImage::Format_RGB32);
        img.setDevicePixelRatio(dpr);
        img.fill(v->palette().color(QPalette::Window));
        QPainter p(&img);
        const std::vector<RowKey>& keys = c.keys();
        const int w = std::max(v->width(), 40);
        int y = 6 - c.view_top();
        for (std::size_t i = 0; i < todos().size(); ++i) {
            if (!todos()[i].is_object())
                continue;
            // A row wholly outside the view would be clipped away.
            if (y + ROW_H > 0 && y < v->height()) {
                RowState s = probe(c).base_row_state();
                TodoCanvasProbe::set_item(s, todos()[i], w, probe(c).hover() == keys[i]);
                p.drawImage(QPoint(0, y), pindrel::_render_row(s));
            }
            y += 50;
        }
        p.end();
        return img;
    }

    std::vector<std::string> stored_texts() {
        std::vector<std::string> out;
        for (const Json& t : stored_todos())
            out.push_back(t.value("text", ""));
        return out;
    }
};

TEST_F(TodoCanvasTest, RowsStartAt6AndFollowEvery50Pixels) {
    TodoCanvas& c = open(items({"a", "b", "c", "d"}));
    ASSERT_EQ(c.viewport()->size(), QSize(296, 212));
    ASSERT_EQ(probe(c).order().size(), 4u);
    const int tops[] = {6, 56, 106, 156};
    for (std::size_t i = 0; i < 4; ++i) {
        const TodoCanvas::RowInfo& row = probe(c).rows().at(probe(c).order()[i]);
        EXPECT_EQ(row.y, tops[i]);
        EXPECT_EQ(row.img.size(), QSize(296, ROW_H));
        EXPECT_EQ(row.state.text.toStdString(), todos()[i]["text"]);
    }
    // Between rows, above the first and below the last, nothing is found.
    for (int y : {5, 6, 48, 49, 55, 56, 198, 199})
        EXPECT_EQ(probe(c).todo_at(QPoint(150, y)).has_value(),
                  y != 5 && y != 49 && y != 55 && y != 199)
            << y;
}

TEST_F(TodoCanvasTest, EmptyListIsAtTheTopAndNotScrollable) {
    TodoCanvas& c = open(Json::array());
    EXPECT_TRUE(probe(c).rows().empty());
    EXPECT_FALSE(probe(c).scrollable());
    EXPECT_EQ(c.verticalScrollBar()->maximum(), 0);
    wheel(-120);
    EXPECT_EQ(c.view_top(), 0);
}

TEST_F(TodoCanvasTest, ListScrollsOnlyWhenRowsAreTallerThanTheSurface) {
    // A note 368 high has a list 200 high: four rows end at 198, but 6 + 4 x 50 > 200.
    TodoCanvas& c = open(items({"a", "b", "c"}), 340, 368);
    ASSERT_EQ(c.viewport()->height(), 200);
    EXPECT_FALSE(probe(c).scrollable());
    todos().push_back({{"text", "d"}, {"done", false}});
    c.redraw();
    EXPECT_TRUE(probe(c).scrollable());
    EXPECT_EQ(c.verticalScrollBar()->maximum(), 6);
    wheel(-120);
    EXPECT_EQ(c.view_top(), 6); // one unit is 20, but the view stays in the region
    // Shrinking back so that the rows fit jumps to the top.
    press(del_at(3));
    EXPECT_EQ(stored_todos().size(), 3u);
    EXPECT_FALSE(probe(c).scrollable());
    EXPECT_EQ(c.view_top(), 0);
}

TEST_F(TodoCanvasTest, WheelScrollsByTenthsOfTheHeightRoundingTheDeltaDown) {
    Json many = Json::array();
    for (int i = 0; i < 20; ++i)
        many.push_back({{"text", "item " + std::to_string(i)}, {"done", false}});
    TodoCanvas& c = open(many);
    ASSERT_TRUE(probe(c).scrollable());
    const int unit = 212 / 10;
    struct Case {
        int delta, units;
    };
    for (const Case w : {Case{120, -1}, {-120, 1}, {240, -2}, {-60, 1}, {60, 0}}) {
        c.verticalScrollBar()->setValue(100);
        wheel(w.delta);
        EXPECT_EQ(c.view_top(), 100 + w.units * unit) << w.delta;
    }
    // Fine wheels send an eighth of a step at a time: the eighths add up to one step, in
    // the direction of their sign, and no event moves the view the other way.
    for (const int sign : {-1, 1, -1}) {
        c.verticalScrollBar()->setValue(100);
        for (int i = 0; i < 8; ++i) {
            const int before = c.view_top();
            wheel(sign * 15);
            EXPECT_TRUE(sign < 0 ? c.view_top() >= before : c.view_top() <= before) << i;
        }
        EXPECT_EQ(c.view_top(), 100 - sign * unit) << sign;
    }
    c.verticalScrollBar()->setValue(100);
    for (int i = 0; i < 16; ++i)
        wheel(15);
    EXPECT_EQ(c.view_top(), 100 - 2 * unit);
    // Touchpads give pixels: the view follows them exactly, the angle left aside.
    for (const int px : {1, 7, -1, -30}) {
        c.verticalScrollBar()->setValue(100);
        wheel(-px * 8, px);
        EXPECT_EQ(c.view_top(), 100 - px) << px;
    }
    // The pointer zones follow the scrolled rows.
    c.verticalScrollBar()->setValue(100);
    press(check_at(5));
    EXPECT_EQ(stored_todos()[5]["done"], true);
    EXPECT_EQ(c.view_top(), 100) << "a change of the list keeps the view where it was";
}

TEST_F(TodoCanvasTest, PressesToggleAndDeleteAndSaveAtOnce) {
    open(items({"a", "b"}));
    press(check_at(0));
    EXPECT_EQ(writes.size(), 1u);
    EXPECT_EQ(stored_todos()[0]["done"], true);
    press(check_at(0));
    EXPECT_EQ(stored_todos()[0]["done"], false);
    // The delete mark is drawn only under the pointer, but its zone acts without it.
    ASSERT_FALSE(probe(list()).hover());
    press(del_at(0));
    EXPECT_EQ(writes.size(), 3u);
    EXPECT_EQ(stored_texts(), std::vector<std::string>{"b"});
    // Presses in a gap or beside the zones do nothing.
    press(QPoint(150, 3));
    press(QPoint(4, row_cy(0)));
    EXPECT_EQ(writes.size(), 3u);
    EXPECT_FALSE(editor());
}

TEST_F(TodoCanvasTest, OfTwoEqualItemsOnlyThePressedOneChanges) {
    TodoCanvas& c = open(items({"milk", "milk", "milk"}));
    const std::vector<RowKey> keys = c.keys();
    ASSERT_EQ(std::set<RowKey>(keys.begin(), keys.end()).size(), 3u);
    press(check_at(1));
    EXPECT_EQ(stored_todos()[0]["done"], false);
    EXPECT_EQ(stored_todos()[1]["done"], true);
    EXPECT_EQ(stored_todos()[2]["done"], false);
    // Only the row under the pointer is drawn hovered.
    move(text_at(2));
    EXPECT_EQ(probe(c).hover(), keys[2]);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(probe(c).rows().at(keys[i]).state.hover, i == 2) << i;
    // Deleting the first keeps the keys with their items as they move up.
    press(del_at(0));
    EXPECT_EQ(c.keys(), (std::vector<RowKey>{keys[1], keys[2]}));
    EXPECT_EQ(stored_todos()[0]["done"], true);
    EXPECT_EQ(probe(c).hover(), keys[2]) << "the hover key survives the redraw";
    EXPECT_TRUE(probe(c).rows().at(keys[2]).state.hover);
    // An item the note appends gets a key of its own; the others keep theirs.
    todos().push_back({{"text", "milk"}, {"done", false}});
    c.redraw();
    ASSERT_EQ(c.keys().size(), 3u);
    EXPECT_EQ(c.keys()[0], keys[1]);
    EXPECT_EQ(c.keys()[1], keys[2]);
    EXPECT_TRUE(std::find(keys.begin(), keys.end(), c.keys()[2]) == keys.end());
}

TEST_F(TodoCanvasTest, PointerSetsHoverAndCursorPerZone) {
    TodoCanvas& c = open(items({"a", "b"}));
    struct Case {
        QPoint at;
        Qt::CursorShape cursor;
        bool on_row;
    };
    const Case cases[] = {
        {check_at(0), Qt::PointingHandCursor, true}, {del_at(1), Qt::PointingHandCursor, true},
        {text_at(1), Qt::IBeamCursor, true},         {QPoint(4, row_cy(0)), Qt::ArrowCursor, true},
        {QPoint(150, 52), Qt::ArrowCursor, false},   {QPoint(150, 150), Qt::ArrowCursor, false},
    };
    for (const Case& k : cases) {
        move(k.at);
        EXPECT_EQ(c.viewport()->cursor().shape(), k.cursor) << k.at.x() << "," << k.at.y();
        EXPECT_EQ(probe(c).hover().has_value(), k.on_row) << k.at.x() << "," << k.at.y();
    }
    move(text_at(0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(c.viewport(), &leave);
    EXPECT_FALSE(probe(c).hover());
}

TEST_F(TodoCanvasTest, HoverRedrawsOnlyChangedRowsAndShowsWhatAFullRedrawShows) {
    TodoCanvas& c = open(items({"a", "b", "c", "d"}));
    move(text_at(0));
    ASSERT_EQ(probe(c).hover(), c.keys()[0]);
    const long before = probe(c).rendered_rows();
    move(text_at(2));
    EXPECT_EQ(probe(c).rendered_rows() - before, 2) << "the rows losing and gaining the hover";
    move(QPoint(text_at(2).x() + 30, text_at(2).y())); // the same row: nothing redrawn
    EXPECT_EQ(probe(c).rendered_rows() - before, 2);
    std::map<RowKey, QImage> kept;
    for (const auto& [key, row] : probe(c).rows())
        kept[key] = row.img;
    c.reuse_rows = false;
    c.redraw();
    for (const auto& [key, row] : probe(c).rows())
        EXPECT_EQ(row.img, kept.at(key));
}

TEST_F(TodoCanvasTest, ItemsOfTheWrongShapeAreShownSafelyAndKept) {
    // A hand-edited file may hold such items: they show what they plainly mean, and those
    // that are no objects take no change.
    TodoCanvas& c = open(items({"x"}));
    todos() = Json::parse(R"(["stray", {"text": 7, "done": "yes"}, 5, {"text": "ok"}])");
    c.redraw();
    ASSERT_EQ(probe(c).order().size(), 2u);
    const TodoCanvas::RowInfo& first = probe(c).rows().at(probe(c).order()[0]);
    EXPECT_EQ(first.y, 6);
    EXPECT_EQ(first.state.text, "7");
    EXPECT_TRUE(first.state.done);
    press(check_at(0));
    press(check_at(1));
    EXPECT_EQ(
        todos(),
        Json::parse(R"(["stray", {"text": 7, "done": false}, 5, {"text": "ok", "done": true}])"));
}

// ---- long lists --------------------------------------------------------------------------

TEST_F(TodoCanvasTest, WhatIsShownMatchesAFullRenderOfEveryRow) {
    struct Case {
        int w, h, items;
        std::vector<int> tops; // scroll positions, -1 for the end
    };
    const Case cases[] = {
        {340, 380, 3, {0}},
        {340, 380, 60, {0, 1, 49, 50, 777, 1234, -1}},
        {280, 230, 40, {13, 600, -1}},
        {520, 700, 200, {0, 3333, 7001, -1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.w) + "x" + std::to_string(k.h));
        TodoCanvas& c = open(numbered(k.items), k.w, k.h);
        for (int top : k.tops) {
            c.verticalScrollBar()->setValue(top < 0 ? c.verticalScrollBar()->maximum() : top);
            EXPECT_EQ(shown(c), full_render(c)) << "at " << c.view_top();
        }
        // A hovered row, and a row ticked far down, redrawn in place.
        move(text_at((c.view_top() - 6 + 49) / 50)); // the first row wholly in view
        ASSERT_TRUE(probe(c).hover());
        EXPECT_EQ(shown(c), full_render(c)) << "hovered";
        app.reset();
    }
}

TEST_F(TodoCanvasTest, ScrollingThroughAThousandsLongListShowsEveryRowAsAFullRenderWould) {
    TodoCanvas& c = open(numbered(5000));
    const int bottom = c.verticalScrollBar()->maximum();
    ASSERT_EQ(bottom, 6 + 5000 * 50 - 212);
    std::size_t most_images = 0;
    int steps = 0;
    // A wheel turn of ten units moves the view by a little less than its height, so every
    // row passes through it.
    while (c.view_top() < bottom) {
        const int before = c.view_top();
        wheel(-1200);
        ASSERT_GT(c.view_top(), before);
        ASSERT_EQ(shown(c), full_render(c)) << "at " << c.view_top();
        most_images = std::max(most_images, probe(c).rows().size());
        ++steps;
    }
    EXPECT_GT(steps, 1000);
    EXPECT_LE(most_images, 30u) << "images only for the rows near the view";
    // Back up over rows whose images were dropped on the way down.
    for (int i = 0; i < 40; ++i) {
        wheel(1200);
        ASSERT_EQ(shown(c), full_render(c)) << "at " << c.view_top();
    }
    // The rows under the pointer are found at every place of a long list.
    const int index = static_cast<int>(c.view_top() / 50) + 1;
    move(text_at(index));
    EXPECT_EQ(probe(c).hover(), c.keys()[static_cast<std::size_t>(index)]);
    EXPECT_EQ(shown(c), full_render(c));
}

TEST_F(TodoCanvasTest, DeletingAndEditingFarDownKeepIdentityAndOrder) {
    TodoCanvas& c = open(numbered(5000));
    const std::vector<RowKey> keys = c.keys();
    const Json before = todos();
    c.verticalScrollBar()->setValue(c.verticalScrollBar()->maximum());
    const int last = 4999;
    press(del_at(last - 2));
    ASSERT_EQ(stored_todos().size(), 4999u);
    Json want = before;
    want.erase(want.begin() + (last - 2));
    EXPECT_EQ(stored_todos(), want);
    std::vector<RowKey> want_keys = keys;
    want_keys.erase(want_keys.begin() + (last - 2));
    EXPECT_EQ(c.keys(), want_keys);
    EXPECT_EQ(shown(c), full_render(c)) << "the view kept in the shortened list";

    // Editing a row far down changes that item only, in its place.
    const int row = 4995;
    ASSERT_GE(row_cy(row) - c.view_top(), 12);
    press(text_at(row));
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->text().toStdString(), before[row]["text"]);
    EXPECT_NEAR(editor()->geometry().center().y(), row_cy(row) - c.view_top(), 1.0);
    QTest::keyClicks(editor(), "edited far down");
    // The editor follows its row as the view moves.
    wheel(120);
    EXPECT_NEAR(editor()->geometry().center().y(), row_cy(row) - c.view_top(), 1.0);
    QTest::keyClick(editor(), Qt::Key_Return);
    want[row]["text"] = "edited far down";
    EXPECT_EQ(stored_todos(), want);
    EXPECT_EQ(c.keys(), want_keys);
    // A row ticked far down keeps its key and its place.
    press(check_at(row + 1));
    want[row + 1]["done"] = !before[row + 1]["done"].get<bool>();
    EXPECT_EQ(stored_todos(), want);
    EXPECT_EQ(c.keys(), want_keys);
    EXPECT_EQ(shown(c), full_render(c));
}

// ---- the inline editor ----------------------------------------------------------------

TEST_F(TodoCanvasTest, EditorOpensOverItsRowWithTheTextSelected) {
    TodoCanvas& c = open(items({"a", "buy milk"}));
    press(text_at(1));
    ASSERT_TRUE(editor());
    EXPECT_EQ(editor()->text(), "buy milk");
    EXPECT_EQ(editor()->selectedText(), "buy milk");
    EXPECT_TRUE(editor()->hasFocus());
    const QRect g = editor()->geometry();
    EXPECT_EQ(g.left(), 24);
    EXPECT_EQ(g.width(), 296 - 48);
    EXPECT_NEAR(g.top() + g.height() / 2.0, row_cy(1), 1.0);
    EXPECT_EQ(editor()->font().pointSize(), 12);
    EXPECT_EQ(editor()->palette().color(QPalette::Base), QColor("#FFFFFF"));
    EXPECT_EQ(editor()->palette().color(QPalette::Text), QColor("#5A4A26"));
    EXPECT_EQ(editor()->ring_colour(), QColor("#F0A83B"));
    EXPECT_TRUE(writes.empty());
    (void)c;
}

TEST_F(TodoCanvasTest, EnterStoresTheTrimmedTextAndBlankRemovesTheItem) {
    open(items({"a", "b", "c"}));
    press(text_at(1));
    QTest::keyClicks(editor(), "  new text  ");
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_FALSE(probe(list()).editor());
    EXPECT_EQ(writes.size(), 1u);
    EXPECT_EQ(stored_texts(), (std::vector<std::string>{"a", "new text", "c"}));
    // Unchanged text still saves.
    press(text_at(0));
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(writes.size(), 2u);
    // Only spaces: the item goes.
    press(text_at(2));
    QTest::keyClicks(editor(), "   ");
    QTest::keyClick(editor(), Qt::Key_Enter);
    EXPECT_EQ(writes.size(), 3u);
    EXPECT_EQ(stored_texts(), (std::vector<std::string>{"a", "new text"}));
    // Pasted lines become one line, a space for each break.
    press(text_at(0));
    QGuiApplication::clipboard()->setText(QString::fromUtf8("two\r\nlines\n"));
    QTest::keyClick(editor(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(stored_texts(), (std::vector<std::string>{"two lines", "new text"}));
    EXPECT_EQ(writes.size(), 4u);
    // Enter does not come back as a focus-out commit later.
    ASSERT_TRUE(run_timers_due_within(TodoCanvas::FOCUS_OUT_MS));
    EXPECT_EQ(writes.size(), 4u);
}

TEST_F(TodoCanvasTest, EscapeLeavesTheItemAndSavesNothing) {
    open(items({"a"}));
    press(text_at(0));
    QTest::keyClicks(editor(), "changed");
    QTest::keyClick(editor(), Qt::Key_Escape);
    EXPECT_FALSE(probe(list()).editor());
    EXPECT_EQ(todos()[0]["text"], "a");
    ASSERT_TRUE(run_timers_due_within(TodoCanvas::FOCUS_OUT_MS));
    EXPECT_TRUE(writes.empty());
}

TEST_F(TodoCanvasTest, LosingTheFocusCommits120msLater) {
    open(items({"a"}));
    press(text_at(0));
    QTest::keyClicks(editor(), "later");
    QElapsedTimer t;
    t.start();
    todo_entry(n()).setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(todo_entry(n()).hasFocus());
    EXPECT_TRUE(writes.empty()) << "committed before the delay";
    ASSERT_TRUE(wait_for([&] { return !writes.empty(); }, 2000));
    EXPECT_GE(t.elapsed(), 110);
    EXPECT_EQ(stored_texts(), std::vector<std::string>{"later"});
    EXPECT_FALSE(probe(list()).editor());
    // The input line kept the focus it was given and shows no prompt.
    EXPECT_TRUE(todo_entry(n()).hasFocus());
}

TEST_F(TodoCanvasTest, ANewEditorDiscardsTheOpenOneUnsaved) {
    TodoCanvas& c = open(items({"a", "b"}));
    press(text_at(0));
    QPointer<InlineEditor> first = editor();
    QTest::keyClicks(first, "lost");
    press(text_at(1)); // beside the open editor, on another row's text
    ASSERT_TRUE(editor());
    EXPECT_NE(editor(), first.data());
    EXPECT_EQ(editor()->text(), "b");
    EXPECT_TRUE(editor()->hasFocus());
    // The first editor lost the focus, but it was replaced: nothing comes of it.
    ASSERT_TRUE(run_timers_due_within(TodoCanvas::FOCUS_OUT_MS));
    EXPECT_TRUE(wait_for([&] { return !first; }));
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(todos()[0]["text"], "a");
    // A double click beside the editor, in the text zone, opens a fresh one with the
    // stored text.
    QTest::keyClicks(editor(), "typed");
    QPointer<InlineEditor> second = editor();
    QTest::mouseDClick(c.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(12, 6 + 50 + 3));
    ASSERT_TRUE(editor());
    EXPECT_NE(editor(), second.data());
    EXPECT_EQ(editor()->text(), "b");
    EXPECT_TRUE(writes.empty());
}

TEST_F(TodoCanvasTest, EditorStaysOverItsItemWhileOtherRowsChange) {
    TodoCanvas& c = open(items({"a", "b", "c"}));
    press(text_at(1));
    InlineEditor* ed = editor();
    QTest::keyClicks(ed, "typing");
    press(check_at(2));
    press(del_at(0));
    EXPECT_EQ(writes.size(), 2u);
    ASSERT_EQ(editor(), ed) << "presses on the list keep the editor";
    EXPECT_TRUE(ed->hasFocus());
    EXPECT_EQ(ed->text(), "typing");
    EXPECT_NEAR(ed->geometry().center().y(), row_cy(0), 1.0) << "moved up with its item";
    // Moving over rows still changes the hover; moving onto the editor leaves the rows.
    move(text_at(1));
    EXPECT_EQ(probe(c).hover(), c.keys()[1]);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(ed, &enter);
    EXPECT_FALSE(probe(c).hover());
    EXPECT_EQ(editor(), ed);
    QTest::keyClick(ed, Qt::Key_Return);
    EXPECT_EQ(stored_texts(), (std::vector<std::string>{"typing", "c"}));
}

TEST_F(TodoCanvasTest, DeletingTheEditedItemClosesTheEditorWithoutBringingItBack) {
    open(items({"a", "b"}));
    press(text_at(0));
    QPointer<InlineEditor> ed = editor();
    QTest::keyClicks(ed, "edited");
    // The delete zone reaches past the editor's right end.
    const QPoint del(vp()->width() - 18, row_cy(0));
    ASSERT_GT(del.x(), ed->geometry().right());
    press(del);
    EXPECT_FALSE(probe(list()).editor());
    EXPECT_EQ(writes.size(), 1u);
    EXPECT_EQ(stored_texts(), std::vector<std::string>{"b"});
    ASSERT_TRUE(run_timers_due_within(TodoCanvas::FOCUS_OUT_MS));
    EXPECT_EQ(writes.size(), 1u);
    EXPECT_EQ(stored_texts(), std::vector<std::string>{"b"});
    EXPECT_TRUE(wait_for([&] { return !ed; }));
}

} // namespace
} // namespace pindrel::test
