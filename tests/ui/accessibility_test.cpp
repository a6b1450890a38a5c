// What a screen reader is told about the self-drawn controls, through Qt's accessibility
// API: the card's buttons and segments, the menu's entries and the to-do items, with
// names, roles, states, places and actions; the note windows' names; and the input line.
#include "app_fixture.h"
#include "core/store/record_fields.h"
#include "probes.h"
#include "render/todo/row_renderer.h"
#include "ui/menu/popup_menu.h"
#include "ui/note/card_surface.h"
#include "ui/note/note_accessible.h"
#include "ui/note/todo_entry.h"
#include "ui/todo/inline_editor.h"
#include "ui/todo/todo_accessible.h"
#include "ui/todo/todo_canvas.h"

#include <QAccessible>
#include <QApplication>
#include <QTextEdit>
#include <QWindow>

namespace pindrel::test {
namespace {

// One control as a screen reader should hear it. The name is UTF-8 text, left empty for a
// separator. checkable and checked are separate, because an unselected radio button is {true,
// false} while a plain button is {false, false}.
struct Expected {
    const char* name;
    QAccessible::Role role;
    bool checkable;
    bool checked;
};

QString name_of(QAccessibleInterface* iface) {
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<none>");
}

// Goes through the action interface, as a screen reader would, and not through the widget. It
// returns void because ASSERT_* needs that. A failed assertion leaves only this helper: the
// calling test goes on and meets the failure again in its own waits.
void press(QAccessibleInterface* iface) {
    ASSERT_NE(iface, nullptr);
    QAccessibleActionInterface* action = iface->actionInterface();
    ASSERT_NE(action, nullptr) << name_of(iface).toStdString();
    ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
    action->doAction(QAccessibleActionInterface::pressAction());
}

class AccessibilityTest : public AppFixture {
protected:
    // Stores a single pinned note, 340 by 380 at (100, 100), and starts the App over it. The
    // returned reference belongs to the App, so it must not be used once the note is closed or the
    // App is reset.
    NoteWindow& start_one(const std::string& mode = "note") {
        store_notes(Json::parse(R"([{"id": 1, "text": "a", "mode": ")" + mode +
                                R"(", "style": "skeuo", "color": "yellow", "pinned": true,
                                     "x": 100, "y": 100, "w": 340, "h": 380}])"));
        start();
        NoteWindow& n = note(0);
        // The buttons exist only once the card has been laid out and drawn. Without this wait,
        // hover() would find no button to aim at and places would be read too early.
        EXPECT_TRUE(
            wait_for([&] { return !probe(n).first_layout_pending() && n.buttons().size() == 4; }));
        return n;
    }
    static QAccessibleInterface* card(NoteWindow& n) {
        return QAccessible::queryAccessibleInterface(card_surface(n));
    }
    // Checks the direct children in order, and both directions of the tree: each child must name
    // this parent, and the parent must find the child at the same index. The lists are exact, so a
    // control added to the card or the menu needs a row here at its place.
    static void expect_children(QAccessibleInterface* parent, const std::vector<Expected>& rows) {
        ASSERT_NE(parent, nullptr);
        // Stops here on a different count, so the loop neither asks for a child that is not there
        // nor passes over an extra one.
        ASSERT_EQ(parent->childCount(), int(rows.size()));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            QAccessibleInterface* c = parent->child(int(i));
            ASSERT_NE(c, nullptr) << i;
            EXPECT_TRUE(c->isValid()) << i;
            EXPECT_EQ(name_of(c), QString::fromUtf8(rows[i].name)) << i;
            EXPECT_EQ(c->role(), rows[i].role) << rows[i].name;
            // The state flags are one-bit fields of an integer type. The cast lets them be
            // compared and printed as bool.
            EXPECT_EQ(bool(c->state().checkable), rows[i].checkable) << rows[i].name;
            EXPECT_EQ(bool(c->state().checked), rows[i].checked) << rows[i].name;
            EXPECT_EQ(c->parent(), parent) << rows[i].name;
            EXPECT_EQ(parent->indexOfChild(c), int(i)) << rows[i].name;
        }
    }
};

using R = QAccessible::Role;

TEST_F(AccessibilityTest, CardNamesItsButtonsAndSegmentsWithTheirStates) {
    NoteWindow& n = start_one();
    QAccessibleInterface* iface = card(n);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), R::Pane);
    expect_children(iface, {{"关闭", R::Button, false, false},
                            {"菜单", R::Button, false, false},
                            {"新建便条", R::Button, false, false},
                            {"置顶", R::CheckBox, true, true},
                            {"便签", R::RadioButton, true, true},
                            {"待办", R::RadioButton, true, false}});

    // Each control is where the card draws it: at 340 wide the close button's 26-pixel
    // hit square is centred on (320, 23), the to-do segment spans (175, 50) to (247, 76).
    const QPoint origin = card_surface(n)->mapToGlobal(QPoint(0, 0));
    // The top left corner is the centre less half the square: 320 - 13 = 307 and 23 - 13 = 10. For
    // the segment, the size is the difference of its corners: 247 - 175 = 72 and 76 - 50 = 26.
    EXPECT_EQ(iface->child(0)->rect(), QRect(origin + QPoint(307, 10), QSize(26, 26)));
    EXPECT_EQ(iface->child(5)->rect(), QRect(origin + QPoint(175, 50), QSize(72, 26)));
    // childAt() takes screen coordinates, hence the card's origin added to a point on the card.
    const QPoint on_plus = origin + QPoint(264, 23);
    EXPECT_EQ(name_of(iface->childAt(on_plus.x(), on_plus.y())), QStringLiteral("新建便条"));
    // A point on the bare card hits no control and must give null, not the card's own interface.
    EXPECT_EQ(iface->childAt(origin.x() + 10, origin.y() + 200), nullptr);

    // The states follow the note; the same interfaces stay across the renders.
    QAccessibleInterface* pin = iface->child(3);
    // Two changes at once: the mode moves from the note segment to the to-do one, and the pin goes
    // from on to off. The states are read straight afterwards, without a wait.
    n.press_control(CardControl::todo);
    n.press_control(CardControl::pin);
    EXPECT_EQ(iface->child(3), pin);
    expect_children(iface, {{"关闭", R::Button, false, false},
                            {"菜单", R::Button, false, false},
                            {"新建便条", R::Button, false, false},
                            {"置顶", R::CheckBox, true, false},
                            {"便签", R::RadioButton, true, false},
                            {"待办", R::RadioButton, true, true}});
    hover(n, Button::menu);
    EXPECT_TRUE(iface->child(1)->state().hotTracked);
    EXPECT_FALSE(iface->child(0)->state().hotTracked);

    // Other widgets keep Qt's own interfaces.
    QAccessibleInterface* editor = QAccessible::queryAccessibleInterface(body_editor(n));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->role(), R::EditableText);
    EXPECT_EQ(name_of(editor), QStringLiteral("便条内容"));
    EXPECT_EQ(name_of(QAccessible::queryAccessibleInterface(&todo_entry(n))),
              QStringLiteral("添加待办"));
}

TEST_F(AccessibilityTest, PressingCardControlsDoesWhatAClickDoes) {
    NoteWindow& n = start_one();
    QAccessibleInterface* iface = card(n);
    // The indexes are those of the card's list of children: 0 close, 1 menu, 2 new note, 3 pin, 5
    // to-do segment. Each effect is waited for before the next press, so a press may act later,
    // from the event loop, and the steps still do not overlap.
    press(iface->child(3)); // pin
    EXPECT_TRUE(wait_for([&] { return !record_bool(n.record(), "pinned", true); }));
    press(iface->child(5)); // to-do segment
    EXPECT_TRUE(wait_for([&] { return n.record()["mode"] == "todo"; }));
    press(iface->child(2)); // new note
    EXPECT_TRUE(wait_for([&] { return app->windows.size() == 2; }));
    press(iface->child(1)); // menu
    EXPECT_TRUE(wait_for([&] { return n.menu() && n.menu()->is_open(); }));
    // The menu is closed first, so that the press on the close button below meets a card without
    // an open menu.
    n.menu()->close();

    // Closing takes the note, its card and these interfaces with it.
    const long long id = n.id();
    press(iface->child(0));
    EXPECT_TRUE(wait_for([&] { return app->find_window(id) == nullptr; }));
    EXPECT_EQ(app->windows.size(), 1u);
}

TEST_F(AccessibilityTest, MenuNamesItsEntriesAndSubPanels) {
    NoteWindow& n = start_one();
    n.press_control(CardControl::menu);
    ASSERT_TRUE(n.menu() && n.menu()->is_open());
    PopupMenu& m = *n.menu();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(m.surface());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), R::PopupMenu);
    expect_children(iface, {{"新建便条", R::MenuItem, false, false},
                            {"便签 / 待办", R::MenuItem, false, false},
                            {"", R::Separator, false, false},
                            {"外观风格", R::MenuItem, false, false},
                            {"主题颜色", R::MenuItem, false, false},
                            {"字体", R::MenuItem, false, false},
                            {"", R::Separator, false, false},
                            {"置顶显示", R::MenuItem, true, true},
                            {"开机自启", R::MenuItem, true, false},
                            {"", R::Separator, false, false},
                            {"退出应用", R::MenuItem, false, false}});
    // A separator can be without an action interface or offer an empty list of actions; both tell
    // a reader that there is nothing to press.
    EXPECT_TRUE(iface->child(2)->actionInterface() == nullptr ||
                iface->child(2)->actionInterface()->actionNames().isEmpty());

    // A sub-panel's entries are the children of its entry, marked as the model marks
    // them, and out of sight while the panel is closed.
    QAccessibleInterface* styles = iface->child(3);
    // Separators count as children and as items of the model alike, so index 3 means the same
    // entry in both.
    const std::vector<MenuItem>& model = m.items[3].items;
    ASSERT_FALSE(model.empty());
    ASSERT_EQ(styles->childCount(), int(model.size()));
    int marked = 0;
    for (std::size_t j = 0; j < model.size(); ++j) {
        QAccessibleInterface* c = styles->child(int(j));
        EXPECT_EQ(name_of(c).toStdString(), model[j].label);
        EXPECT_EQ(c->role(), R::MenuItem);
        EXPECT_EQ(bool(c->state().checked), model[j].marked()) << model[j].label;
        EXPECT_TRUE(c->state().checkable) << model[j].label; // marked or not
        EXPECT_TRUE(c->state().invisible) << model[j].label;
        EXPECT_EQ(c->parent(), styles);
        // Adds 0 or 1 for each entry. Comparing the entries with the model alone would also pass
        // if none or several were marked; the sum shows that it is exactly one.
        marked += model[j].marked();
    }
    EXPECT_EQ(marked, 1) << "the style in use";
    EXPECT_TRUE(styles->state().hasPopup);
    EXPECT_FALSE(styles->state().expanded);

    // Hovering the entry opens its panel: the entries come into sight beside it.
    QTest::mouseMove(m.menu_window()->windowHandle(), QPoint(100, 108));
    EXPECT_TRUE(styles->state().expanded);
    EXPECT_TRUE(styles->state().hotTracked);
    EXPECT_FALSE(styles->child(0)->state().invisible);
    const QPoint origin = m.surface()->mapToGlobal(QPoint(0, 0));
    // The sub-panel starts where the main panel's width of 220 ends, and its first entry lies 8
    // below the top.
    EXPECT_EQ(styles->child(0)->rect(), QRect(origin + QPoint(220, 8), QSize(220, 36)));
    // The last entry's top adds up as 8 of margin, seven entries of 36 and three separators of 10:
    // 8 + 252 + 30 = 290.
    EXPECT_EQ(iface->child(10)->rect(), QRect(origin + QPoint(0, 290), QSize(220, 36)));
}

TEST_F(AccessibilityTest, PressingMenuEntriesChoosesThem) {
    NoteWindow& n = start_one();
    n.press_control(CardControl::menu);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(n.menu()->surface());
    ASSERT_NE(iface, nullptr);

    // A "sub" entry opens its panel and the menu stays.
    press(iface->child(3));
    EXPECT_TRUE(wait_for([&] { return iface->child(3)->state().expanded; }));
    EXPECT_TRUE(n.menu()->is_open());

    // An entry of another panel is chosen: the menu closes and the style applies.
    QAccessibleInterface* styles = iface->child(3);
    // Picks the last style that is not in use. Pressing the one in use would leave the record's
    // style as it was, and the wait for a change would time out.
    int other = -1;
    for (int j = 0; j < styles->childCount(); ++j)
        if (!styles->child(j)->state().checked)
            other = j;
    ASSERT_GE(other, 0);
    const std::string before = n.record()["style"].get<std::string>();
    // Choosing an entry may destroy the menu as well as close it. A QPointer becomes null when its
    // object is deleted, so the condition can be polled in both cases.
    QPointer<PopupMenu> menu = n.menu();
    press(styles->child(other));
    EXPECT_TRUE(wait_for([&] { return !menu || !menu->is_open(); }));
    EXPECT_TRUE(wait_for([&] { return n.record()["style"] != before; }));

    // A main-panel command: the mode entry switches the note to its list.
    n.press_control(CardControl::menu);
    // Asked for again, because the interface from the first opening may have gone with the menu
    // that closed. The name check then makes sure that entry 1 is still the mode entry before it
    // is pressed.
    iface = QAccessible::queryAccessibleInterface(n.menu()->surface());
    ASSERT_EQ(name_of(iface->child(1)), QStringLiteral("便签 / 待办"));
    press(iface->child(1));
    EXPECT_TRUE(wait_for([&] { return n.record()["mode"] == "todo"; }));
}

class TodoAccessibilityTest : public AccessibilityTest {
protected:
    // A to-do note of `count` items "item 0", "item 1", …; item 1 is done.
    NoteWindow& start_list(int count) {
        Json todos = Json::array();
        // Item 1 is the single done one, so a test can tell a ticked item from an unticked one by
        // its index.
        for (int i = 0; i < count; ++i)
            todos.push_back({{"text", "item " + std::to_string(i)}, {"done", i == 1}});
        Json record = Json::parse(R"({"id": 1, "text": "", "mode": "todo", "style": "skeuo",
                                      "color": "yellow", "pinned": true, "x": 100, "y": 100,
                                      "w": 340, "h": 380})");
        record["todos"] = todos;
        store_notes(Json::array({record}));
        start();
        NoteWindow& n = note(0);
        // Waits for the items as well as the layout, so that a test may index shown() and the
        // list's children at once.
        EXPECT_TRUE(wait_for([&] {
            return !probe(n).first_layout_pending() &&
                   todo_list(n).shown().size() == std::size_t(count);
        }));
        return n;
    }
    static QAccessibleInterface* list(NoteWindow& n) {
        return QAccessible::queryAccessibleInterface(&todo_list(n));
    }
    // Like press(), for an action given by name. A failed assertion ends this helper and not the
    // test that called it.
    static void act(QAccessibleInterface* iface, const QString& action) {
        ASSERT_NE(iface, nullptr);
        ASSERT_NE(iface->actionInterface(), nullptr);
        ASSERT_TRUE(iface->actionInterface()->actionNames().contains(action))
            << action.toStdString();
        iface->actionInterface()->doAction(action);
    }
};

// Toggle is one of the action names Qt defines. "Edit" and "Delete" are not, so they are spelled
// out in the tests and must match the strings the list offers.
const QString TOGGLE = QAccessibleActionInterface::toggleAction();

TEST_F(TodoAccessibilityTest, EveryItemIsAListItemWhetherOrNotItsRowIsDrawn) {
    NoteWindow& n = start_list(60);
    QAccessibleInterface* iface = list(n);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), R::List);
    EXPECT_EQ(name_of(iface), QString::fromUtf8(TODO_LIST_NAME));
    // Only the rows near the view have images; the screen reader gets all of them.
    ASSERT_LT(probe(todo_list(n)).rows().size(), 60u);
    ASSERT_EQ(iface->childCount(), 60);
    // The samples are an open item, the done one, and the last, which is far out of view.
    for (int i : {0, 1, 59}) {
        QAccessibleInterface* c = iface->child(i);
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(name_of(c), QStringLiteral("item %1").arg(i));
        EXPECT_EQ(c->role(), R::ListItem);
        EXPECT_TRUE(c->state().checkable) << i;
        EXPECT_EQ(bool(c->state().checked), i == 1) << i;
        EXPECT_EQ(c->parent(), iface);
        EXPECT_EQ(iface->indexOfChild(c), i);
        EXPECT_EQ(c->actionInterface()->actionNames(),
                  QStringList({TOGGLE, QStringLiteral("Edit"), QStringLiteral("Delete")}));
    }
    // The first row is on the screen where it is drawn; the last is scrolled out of view.
    QWidget* view = todo_list(n).viewport();
    const QPoint top = view->mapToGlobal(QPoint(0, TodoCanvas::FIRST_ROW_Y));
    EXPECT_EQ(iface->child(0)->rect(), QRect(top, QSize(view->width(), ROW_H)));
    EXPECT_FALSE(iface->child(0)->state().offscreen);
    EXPECT_TRUE(iface->child(59)->state().offscreen);
    // A point 100 across and 5 down from the first row's corner lies inside that row, so the
    // lookup by place must return the very interface that the lookup by index gives.
    EXPECT_EQ(iface->childAt(top.x() + 100, top.y() + 5), iface->child(0));

    // An item keeps its interface while the ones before it go.
    QAccessibleInterface* last = iface->child(59);
    todo_list(n).delete_item(todo_list(n).shown()[0]);
    EXPECT_EQ(iface->childCount(), 59);
    EXPECT_EQ(iface->child(58), last);
    EXPECT_EQ(name_of(last), QStringLiteral("item 59"));
}

TEST_F(TodoAccessibilityTest, ItemActionsTickEditAndDelete) {
    NoteWindow& n = start_list(3);
    QAccessibleInterface* iface = list(n);
    // Toggled in both directions: item 0 starts open and becomes done, item 1 starts done and
    // becomes open.
    act(iface->child(0), TOGGLE);
    EXPECT_TRUE(wait_for([&] { return record_bool(n.record()["todos"][0], "done", false); }));
    EXPECT_TRUE(iface->child(0)->state().checked);
    act(iface->child(1), TOGGLE);
    EXPECT_TRUE(wait_for([&] { return !record_bool(n.record()["todos"][1], "done", true); }));

    // The editor must open with the item's own text, which shows that the action reached the row
    // it was asked for. The edit is then committed before an item is deleted.
    act(iface->child(2), QStringLiteral("Edit"));
    EXPECT_TRUE(wait_for([&] { return probe(todo_list(n)).editor() != nullptr; }));
    EXPECT_EQ(probe(todo_list(n)).editor()->text(), QStringLiteral("item 2"));
    todo_list(n).commit(true);

    // Kept for its address alone. After the deletion the test calls nothing on it and only asks
    // the list for its index, which must be -1.
    QAccessibleInterface* gone = iface->child(0);
    act(gone, QStringLiteral("Delete"));
    EXPECT_TRUE(wait_for([&] { return n.record()["todos"].size() == 2; }));
    EXPECT_EQ(n.record()["todos"][0]["text"], "item 1");
    EXPECT_EQ(iface->childCount(), 2);
    EXPECT_EQ(iface->indexOfChild(gone), -1);
}

// (The events that announce changes need the platform's bridge: the real-window test
// hears them through AT-SPI.)
TEST_F(TodoAccessibilityTest, TheWindowIsNamedAfterItsNote) {
    NoteWindow& n = start_list(2);
    // One interface is kept through the whole test, and its name is read again after each change
    // without waiting: the name has to be worked out from the note's present state.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(n.window());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), R::Window);
    EXPECT_EQ(name_of(window), QStringLiteral("待办 · 2 项"));
    todo_entry(n).setText(QStringLiteral("tea"));
    press_return(n);
    EXPECT_EQ(name_of(window), QStringLiteral("待办 · 3 项"));
    // Back in text mode the count no longer matters. The stored text is empty, so the plain name
    // is used.
    n.press_control(CardControl::note);
    EXPECT_EQ(name_of(window), QStringLiteral("便条"));
    // The body as typed, before any save.
    body_editor(n)->insertPlainText(QStringLiteral("\n  买菜  \n第二行"));
    EXPECT_EQ(name_of(window), QStringLiteral("买菜"));
}

TEST_F(TodoAccessibilityTest, TheInputLinesPromptIsItsDescriptionNotItsText) {
    NoteWindow& n = start_list(1);
    QAccessibleInterface* entry = QAccessible::queryAccessibleInterface(&todo_entry(n));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->textInterface(), nullptr);
    const QString prompt = QString::fromUtf8(TodoEntry::PROMPT);
    // The widget holds the prompt as its actual text, so Qt's plain reading of the line would
    // announce it as typed content. The checks below need this starting state: the description
    // carries the prompt while the value and the text interface are empty.
    ASSERT_EQ(todo_entry(n).text(), prompt) << "the line shows its prompt";
    EXPECT_EQ(entry->role(), R::EditableText);
    EXPECT_EQ(name_of(entry), QStringLiteral("添加待办"));
    EXPECT_EQ(entry->text(QAccessible::Description), prompt);
    EXPECT_EQ(entry->text(QAccessible::Value), QString());
    EXPECT_EQ(entry->textInterface()->characterCount(), 0);
    EXPECT_EQ(entry->textInterface()->text(0, -1), QString());
    EXPECT_TRUE(entry->state().editable);

    // What is typed, or put in by the screen reader, is the text.
    todo_entry(n).setFocus();
    ASSERT_TRUE(wait_for([&] { return todo_entry(n).text().isEmpty(); }));
    entry->editableTextInterface()->insertText(0, QStringLiteral("tea"));
    EXPECT_EQ(todo_entry(n).text(), QStringLiteral("tea"));
    EXPECT_EQ(entry->text(QAccessible::Value), QStringLiteral("tea"));
    // The end offset is exclusive: 1 to 3 of "tea" gives "ea".
    EXPECT_EQ(entry->textInterface()->text(1, 3), QStringLiteral("ea"));
}

TEST_F(AccessibilityTest, TheProgramListsOnlyItsWindowsOnTheScreen) {
    NoteWindow& n = start_one();
    // The owner has to have a native window here, or its absence from the program's children would
    // prove nothing.
    ASSERT_TRUE(app->root->windowHandle() != nullptr) << "the owner has a native window";
    QAccessibleInterface* program = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->role(), R::Application);
    // Compares the objects behind the children, so that a failure shows whether the list is too
    // long, too short or holds another window.
    std::vector<QObject*> listed;
    for (int i = 0; i < program->childCount(); ++i)
        listed.push_back(program->child(i)->object());
    EXPECT_EQ(listed, std::vector<QObject*>{n.window()});
    EXPECT_EQ(program->indexOfChild(QAccessible::queryAccessibleInterface(n.window())), 0);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(n.window())->parent(), program);
}

// A window's accessible tree below it, one line a node: depth, role, name, description,
// whether hidden, its number of children.
std::vector<std::string> tree_below(QAccessibleInterface* iface, int depth = 0) {
    // Depth first, with each node before its children. The depth leads the text, so two trees with
    // the same nodes nested differently do not compare equal.
    std::vector<std::string> out;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* c = iface->child(i);
        // A missing child becomes a line of its own and is not descended into, so a hole in the
        // tree is seen as a difference instead of crashing the walk.
        if (!c) {
            out.push_back(std::to_string(depth) + " <none>");
            continue;
        }
        out.push_back(
            std::to_string(depth) + " " + std::to_string(int(c->role())) + " " +
            name_of(c).toStdString() + " | " + c->text(QAccessible::Description).toStdString() +
            (c->state().invisible ? " hidden " : " shown ") + std::to_string(c->childCount()));
        // The loop keeps the returned vector alive until it ends, so its strings can be moved out
        // instead of copied.
        for (std::string& line : tree_below(c, depth + 1))
            out.push_back(std::move(line));
    }
    return out;
}

TEST_F(AccessibilityTest, ANotesListIsInItsTreeWhetherItOpenedAsTextOrAsAList) {
    // A text note has not built its list when a reader first asks for its children: it
    // finds it there all the same, out of sight, and once the note shows its list, what
    // a note opened as a list has.
    const std::string record = R"({"id": 1, "text": "body", "style": "skeuo",
        "color": "yellow", "x": 100, "y": 100, "w": 340, "h": 380,
        "todos": [{"text": "milk", "done": false}, {"text": "eggs", "done": true}],
        "mode": ")";
    struct Case {
        const char* opened;
        bool read_as_text; // a reader walks the text note before it shows its list
    };
    // The note opened as a list comes first because its tree becomes the measure for the other
    // two. The last two differ only in whether the hidden to-do parts were read before the switch.
    const Case cases[] = {{"todo", false}, {"note", false}, {"note", true}};
    std::optional<std::vector<std::string>> as_list;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.opened) + (c.read_as_text ? ", read as text" : ""));
        // The record stops after the quote that opens the mode's value; the mode, a closing quote
        // and a brace complete it.
        store_notes(Json::array({Json::parse(record + c.opened + "\"}")}));
        start();
        NoteWindow& n = note(0);
        ASSERT_TRUE(wait_for([&] { return !probe(n).first_layout_pending(); }));
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(n.window());
        ASSERT_NE(window, nullptr);
        if (c.read_as_text) {
            // The third child is the to-do area. It is hidden in a text note but must already hold
            // the list and the input line, each with its name and role.
            ASSERT_EQ(window->childCount(), 3);
            QAccessibleInterface* area = window->child(2);
            ASSERT_NE(area, nullptr);
            EXPECT_TRUE(area->state().invisible);
            ASSERT_EQ(area->childCount(), 2);
            EXPECT_EQ(name_of(area->child(0)), QStringLiteral("待办事项"));
            EXPECT_EQ(area->child(0)->role(), R::List);
            QAccessibleInterface* entry = area->child(1);
            EXPECT_EQ(name_of(entry), QStringLiteral("添加待办"));
            EXPECT_EQ(entry->text(QAccessible::Description), QString::fromUtf8(TodoEntry::PROMPT));
            EXPECT_EQ(entry->text(QAccessible::Value), QString());
        }
        // Brings the text notes to the list view, so that all cases are compared in the same mode.
        // The one opened as a list is already there.
        if (mode_of(n.record()) != NoteMode::todo)
            n.press_control(CardControl::todo);
        const std::vector<std::string> tree = tree_below(window);
        if (as_list)
            EXPECT_EQ(tree, *as_list);
        else
            as_list = tree;
        // Releases this App before the next turn stores its notes. begin() builds the new App
        // before the old pointer is replaced, so without this two Apps would exist over the same
        // folder.
        app.reset();
    }
    ASSERT_TRUE(as_list);
    // Guards against trees that are equal but lack the items. The text reads: depth 2 (area, list,
    // item), role 34, which is QAccessible::ListItem, the name, an empty description, shown, no
    // children.
    EXPECT_NE(std::find(as_list->begin(), as_list->end(), "2 34 milk |  shown 0"), as_list->end())
        << ::testing::PrintToString(*as_list);
}

// Tests the naming function directly, without an App. A list is named by its count whatever its
// text, and a text note by its first line that is not blank, whatever its number of items.
TEST(NoteWindowName, FirstLineCountOrPlainName) {
    struct Case {
        const char* mode;
        const char* text;
        std::size_t items;
        const char* name;
    };
    // The last text has 21 characters and keeps 20 before the ellipsis. The cut counts characters
    // and not bytes, since each of these takes three bytes in UTF-8.
    const Case cases[] = {
        {"todo", "body", 2, "待办 · 2 项"},
        {"todo", "", 0, "待办 · 0 项"},
        {"note", "\n \t 买菜 \n第二行", 3, "买菜"},
        {"note", "", 0, "便条"},
        {"note", " \n\t\n", 5, "便条"},
        {"note", "一二三四五六七八九十一二三四五六七八九十多", 0,
         "一二三四五六七八九十一二三四五六七八九十…"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(note_window_name(c.mode, c.text, c.items), c.name) << c.text;
}
} // namespace
} // namespace pindrel::test
