// The notes list: its rows and their order, filtering as the query is typed, opening,
// reopening and closing notes from it, the keyboard, and what screen readers see.
#include "app_fixture.h"

#include "core/store/record_fields.h"
#include "ui/list/notes_list.h"

#include <QAccessible>
#include <QLineEdit>
#include <QListView>

using namespace pindrel;
using namespace pindrel::test;

namespace {

class NotesListTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        store_notes(Json::parse(R"([
            {"id": 1, "text": "Groceries\nmilk and eggs", "mode": "note", "x": 100, "y": 100,
             "w": 340, "h": 380, "changed": "2024-03-05T08:00:00+00:00"},
            {"id": 2, "text": "\n  Milk run  \n", "mode": "note", "x": 150, "y": 100,
             "w": 340, "h": 380, "changed": "2024-03-04T08:00:00+00:00"},
            {"id": 3, "text": "", "mode": "todo", "x": 200, "y": 100, "w": 340, "h": 380,
             "todos": [{"text": "call the bank", "done": true}, {"text": "微信 reply", "done": false}],
             "changed": "2024-03-05T09:00:00+00:00"},
            {"id": 4, "text": "old plans", "mode": "note", "x": 250, "y": 100, "w": 340, "h": 380}
        ])"));
        start();
        // Closed last: the note that was changed first of all.
        app->close_note(window_of(4));
    }
    NoteWindow* window_of(long long id) const { return app->find_window(id); }
    NotesList& list() {
        if (!app->notes_list() || !app->notes_list()->isVisible())
            app->show_notes_list();
        return *app->notes_list();
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (int i = 0; i < list().row_count(); ++i)
            out.push_back(list().row_name(i).toStdString());
        return out;
    }
    void type(const char* query) {
        list().field()->clear();
        const QString text = QString::fromUtf8(query);
        // QTest types ASCII keys only; what an input method commits arrives as a whole.
        if (std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 128; }))
            QTest::keyClicks(list().field(), text);
        else
            list().field()->insert(text);
    }
    int selected_row() { return list().selected_row(); }
};

TEST_F(NotesListTest, ListsOpenNotesNewestChangeFirstThenTheClosedOnes) {
    // The fixture's clock is 2024-03-05 09:07:30 local time; the changed times are UTC.
    const QString today_at_8 =
        when_label(QDateTime(QDate(2024, 3, 5), QTime(8, 0), Qt::UTC), app->now());
    const std::vector<std::string> expected{
        "待办 · 1/2 项，" +
            when_label(QDateTime(QDate(2024, 3, 5), QTime(9, 0), Qt::UTC), app->now())
                .toStdString(),
        "Groceries，" + today_at_8.toStdString(),
        "Milk run，" + when_label(QDateTime(QDate(2024, 3, 4), QTime(8, 0), Qt::UTC), app->now())
                           .toStdString(),
        "old plans，已关闭",
    };
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(selected_row(), 0);
    EXPECT_TRUE(list().row_is_open(2));
    EXPECT_FALSE(list().row_is_open(3));
    EXPECT_TRUE(list().row_state(3, false, 300, 1.0).closed);
    EXPECT_EQ(list().windowTitle(), "便条列表");
}

TEST_F(NotesListTest, TypingFiltersTheRowsBestMatchFirstAndMarksTheMatch) {
    const struct {
        const char* query;
        std::vector<std::string> titles;
    } cases[] = {
        {"milk", {"Milk run", "Groceries"}}, // the first line's match before a later one
        {"BANK", {"待办 · 1/2 项"}},         // a to-do item
        {"微信", {"待办 · 1/2 项"}},
        {"plans", {"old plans"}}, // a closed note
        {"nothing like it", {}},
        {"", {"待办 · 1/2 项", "Groceries", "Milk run", "old plans"}},
    };
    for (const auto& c : cases) {
        type(c.query);
        std::vector<std::string> titles;
        for (const ListRow& r : list().rows())
            titles.push_back(r.title);
        EXPECT_EQ(titles, c.titles) << c.query;
        EXPECT_EQ(list().row_count(), static_cast<int>(c.titles.size())) << c.query;
        EXPECT_EQ(selected_row(), c.titles.empty() ? -1 : 0) << c.query;
    }
    type("milk");
    const ListRowState first = list().row_state(0, true, 300, 1.0);
    EXPECT_EQ(first.title_marks, (TextMarks{{0, 4}}));
    const ListRowState second = list().row_state(1, false, 300, 1.0);
    EXPECT_EQ(second.detail, "milk and eggs");
    EXPECT_EQ(second.detail_marks, (TextMarks{{0, 4}}));
    // Drawn with the marks: the row differs from one without them.
    ListRowState unmarked = second;
    unmarked.detail_marks.clear();
    EXPECT_NE(render_list_row(second), render_list_row(unmarked));
}

TEST_F(NotesListTest, CtrlFInANoteOpensTheListWithTheFieldFocused) {
    window_of(1)->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_of(1)->window()));
    body_editor(*window_of(1))->setFocus();
    QTest::keyClick(body_editor(*window_of(1)), Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(app->notes_list(), nullptr);
    EXPECT_TRUE(app->notes_list()->isVisible());
    EXPECT_TRUE(wait_for([&] { return QApplication::focusWidget() == list().field(); }));
    // Opened again, it keeps its query, selected, so that typing replaces it.
    type("milk");
    QTest::keyClick(list().view(), Qt::Key_Escape);
    EXPECT_FALSE(app->notes_list()->isVisible());
    app->show_notes_list();
    EXPECT_EQ(list().field()->selectedText(), "milk");
}

TEST_F(NotesListTest, ReturnBringsTheNoteForwardWithItsMatchSelected) {
    type("eggs");
    ASSERT_EQ(list().row_count(), 1);
    QTest::keyClick(list().field(), Qt::Key_Return);
    EXPECT_FALSE(app->notes_list()->isVisible()); // done with, it goes
    NoteWindow& found = *window_of(1);
    EXPECT_TRUE(found.marked_found());
    EXPECT_EQ(body_editor(found)->textCursor().selectedText(), "eggs");
    EXPECT_TRUE(wait_for([&] { return QApplication::focusWidget() == body_editor(found); }));
    // A typed key replaces the selection.
    QTest::keyClicks(body_editor(found), "ham");
    found.save();
    EXPECT_EQ((*stored_notes())[0]["text"], "Groceries\nmilk and ham");
}

TEST_F(NotesListTest, TheKeyboardMovesThroughTheRowsFromTheFieldAndTheList) {
    QLineEdit* field = list().field();
    QListView* view = list().view();
    const struct {
        QWidget* at;
        Qt::Key key;
        int row;
    } steps[] = {
        {field, Qt::Key_Down, 1},     {field, Qt::Key_Down, 2},   {field, Qt::Key_Up, 1},
        {field, Qt::Key_PageDown, 3}, {field, Qt::Key_PageUp, 0}, {view, Qt::Key_End, 3},
        {view, Qt::Key_Home, 0},      {view, Qt::Key_Down, 1},
    };
    for (const auto& s : steps) {
        QTest::keyClick(s.at, s.key);
        EXPECT_EQ(selected_row(), s.row) << s.key;
    }
    // Tab goes between the field and the list.
    field->setFocus();
    ASSERT_TRUE(wait_for([&] { return field->hasFocus(); }));
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(wait_for([&] { return view->hasFocus(); }));
    QTest::keyClick(view, Qt::Key_Backtab);
    EXPECT_TRUE(wait_for([&] { return field->hasFocus(); }));
    // Delete in the field deletes what is typed, not a note.
    type("milk");
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Delete);
    EXPECT_EQ(field->text(), "ilk");
    EXPECT_EQ(app->windows.size(), 3u);
}

TEST_F(NotesListTest, DeleteClosesTheSelectedNoteAndReturnReopensAClosedOne) {
    // Row 1 is "Groceries"; Delete closes it into 最近关闭, where the list still shows it.
    QTest::keyClick(list().field(), Qt::Key_Down);
    QTest::keyClick(list().view(), Qt::Key_Delete);
    EXPECT_EQ(window_of(1), nullptr);
    EXPECT_EQ(app->closed_notes().entries().front().record["id"], 1);
    EXPECT_EQ(names().size(), 4u);
    EXPECT_EQ(list().rows()[1].title, "Milk run"); // took its place, and is selected
    EXPECT_EQ(selected_row(), 1);
    EXPECT_EQ(list().rows()[2].title, "Groceries");
    EXPECT_FALSE(list().row_is_open(2));
    // A closed row: Delete does nothing.
    QTest::keyClick(list().view(), Qt::Key_Down);
    QTest::keyClick(list().view(), Qt::Key_Delete);
    EXPECT_EQ(app->closed_notes().entries().size(), 2u);

    // Reopened as from 最近关闭, with its match selected.
    type("plans");
    QTest::keyClick(list().field(), Qt::Key_Return);
    NoteWindow* reopened = window_of(4);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(app->closed_notes().entries().size(), 1u);
    EXPECT_EQ(body_editor(*reopened)->textCursor().selectedText(), "plans");
    EXPECT_TRUE(stored_notes()->dump().find("old plans") != std::string::npos);
}

TEST_F(NotesListTest, AClickOpensTheRowUnderThePointer) {
    QListView* view = list().view();
    view->resize(360, 400);
    const QRect third = view->visualRect(view->model()->index(2, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_FALSE(app->notes_list()->isVisible());
    EXPECT_TRUE(window_of(2)->marked_found());
}

TEST_F(NotesListTest, ScreenReadersSeeAListOfNamedRowsAndItsSelection) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&list());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), "便条列表");
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list().view());
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->role(), QAccessible::List);
    EXPECT_EQ(rows->text(QAccessible::Name), "便条");
    ASSERT_EQ(rows->childCount(), 4);
    EXPECT_EQ(rows->child(3)->role(), QAccessible::ListItem);
    EXPECT_EQ(rows->child(3)->text(QAccessible::Name), "old plans，已关闭");
    EXPECT_TRUE(rows->child(0)->state().selected);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(list().field())->text(QAccessible::Name),
              "搜索便条");

    // Qt's list view sends the selection events; offscreen Qt has no reader to send
    // them to, so the state is what shows here.
    QTest::keyClick(list().field(), Qt::Key_Down);
    EXPECT_FALSE(rows->child(0)->state().selected);
    EXPECT_TRUE(rows->child(1)->state().selected);
}

// Notes beyond the windows a start opens stay in the file and are found in the list,
// where Return opens one in a window of its own.
TEST_F(NotesListTest, NotesWithoutAWindowAreListedAndOpenFromTheList) {
    app.reset();
    Json notes = Json::array();
    for (std::size_t i = 1; i <= App::MOST_WINDOWS + 1; ++i)
        notes.push_back({{"id", i}, {"text", i > App::MOST_WINDOWS ? "far away" : "near"}});
    store_notes(notes);
    begin();
    ASSERT_TRUE(wait_for([this] { return !app->restoring(); }, 60000)); // a window a turn
    ASSERT_EQ(app->windows.size(), App::MOST_WINDOWS);
    const long long far = static_cast<long long>(App::MOST_WINDOWS) + 1;
    ASSERT_EQ(window_of(far), nullptr);

    type("far");
    ASSERT_EQ(list().row_count(), 1);
    EXPECT_FALSE(list().row_state(0, true, 300, 1.0).closed);
    QTest::keyClick(list().field(), Qt::Key_Return);
    ASSERT_NE(window_of(far), nullptr);
    EXPECT_EQ(record_string(window_of(far)->record(), "text", ""), "far away");
    EXPECT_EQ(app->windows.size(), App::MOST_WINDOWS + 1);
}

} // namespace

namespace {

TEST_F(NotesListTest, IsDrawnInTheLookChosenForAllNotes) {
    const auto pal_of = [](const char* style, const std::string& colour) {
        const Style& s = style_or_default(style);
        return s.find_palette(palette_key_or_first(s, colour));
    };
    EXPECT_EQ(list().row_state(0, false, 300, 1.0).pal, pal_of("skeuo", app->config.color));
    // Chosen in a note's menu while the list is open: shown when the list is active again.
    app->set_global_style("ink");
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&list(), &activate);
    const Palette* ink = pal_of("ink", app->config.color);
    EXPECT_EQ(list().row_state(0, false, 300, 1.0).pal, ink);
    EXPECT_EQ(list().palette().color(QPalette::Window),
              QColor(ink->bg_top.r, ink->bg_top.g, ink->bg_top.b));
    // Each swatch shows its own note's look.
    EXPECT_EQ(list().row_state(0, false, 300, 1.0).note_decor, Decor::ink);
}

} // namespace
