/*
 * Connects the to-do canvas to Qt's accessibility layer. One interface stands for the canvas and
 * hands out an interface per row, kept by row key, that looks its data up in the canvas on each
 * query. The canvas installs this in its constructor and asks for an announcement at the end of
 * each redraw, when a fresh snapshot is compared with the last one and the differences go out as
 * events. Actions run the other way: they wait for the event loop, then call the canvas's own
 * methods.
 */
#include "ui/todo/todo_accessible.h"

#include "core/store/record_fields.h"
#include "render/todo/row_renderer.h"
#include "ui/menu/accessible_install.h"
#include "ui/todo/todo_canvas.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace pindrel {

namespace {

using RowKey = TodoCanvas::RowKey;

// Identifiers by which actions are requested and compared, not the words a user hears: those come
// from localizedActionName(). Ticking uses Qt's own toggleAction() name.
const QString EDIT_ACTION = QStringLiteral("Edit");
const QString DELETE_ACTION = QStringLiteral("Delete");

// Declared ahead because items refer back to their list; the item methods that use it are defined
// below its class.
class TodoAccessible;

// One item of the list, found by its key: it stays the same item while others come and
// go, and it has no object of its own.
class TodoItem : public AccessibleLeaf {
public:
    TodoItem(TodoAccessible& list, RowKey key) : _list(list), _key(key) {}

    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

    QStringList actionNames() const override {
        return {toggleAction(), EDIT_ACTION, DELETE_ACTION};
    }
    QString localizedActionName(const QString& action) const override;
    QString localizedActionDescription(const QString& action) const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

    RowKey key() const { return _key; }
    // Still valid while its removal is being announced, after it left the list.
    bool leaving = false;

private:
    TodoAccessible& _list;
    const RowKey _key;
};

// What was last announced of an item.
struct Seen {
    RowKey key = 0;
    bool done = false;
    std::string text;
    // Compares all three fields, which lets announce() test whole snapshots with one comparison
    // before looking for single differences.
    bool operator==(const Seen&) const = default;
};

class TodoAccessible : public QAccessibleWidget {
public:
    explicit TodoAccessible(TodoCanvas* list)
        : QAccessibleWidget(list, QAccessible::List, QString::fromUtf8(TODO_LIST_NAME)) {
        // What is there at the start counts as announced, so the first announce() tells only what
        // changed since.
        _seen = snapshot();
        _cursor = list->cursor();
    }
    // Null once the widget is gone, which is why callers check it.
    TodoCanvas* list() const { return static_cast<TodoCanvas*>(widget()); }

    int childCount() const override { return list() ? int(list()->shown().size()) : 0; }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        return item(list()->shown()[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto* it = dynamic_cast<const TodoItem*>(child);
        return it ? index_of(it->key()) : -1;
    }
    // Takes screen coordinates, the same as each item's rect(). A point on no row gives null.
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c->rect().contains(x, y))
                return c;
        return nullptr;
    }

    // Position among the rows shown, or -1. With shown keys 4, 7, 9, key 7 gives 1 and key 5 gives
    // -1.
    int index_of(RowKey key) const {
        if (!list())
            return -1;
        const std::vector<RowKey>& shown = list()->shown();
        const auto it = std::find(shown.begin(), shown.end(), key);
        return it == shown.end() ? -1 : int(it - shown.begin());
    }

    // One interface per item for as long as the item is in the list: screen readers hold
    // on to it across redraws.
    TodoItem* item(RowKey key) const {
        return _items.get(key,
                          [&] { return new TodoItem(*const_cast<TodoAccessible*>(this), key); });
    }

    // Removals are told first, then additions and changes, then a cursor move. Going from keys 1,
    // 2 to 2, 3 sends a removal for 1, compares the old and new state of 2, and sends a creation
    // for 3.
    void announce() {
        const std::vector<Seen> now = snapshot();
        const auto find = [](const std::vector<Seen>& in, RowKey key) {
            return std::find_if(in.begin(), in.end(),
                                [key](const Seen& s) { return s.key == key; });
        };
        if (now != _seen) {
            for (const Seen& was : _seen) {
                if (find(now, was.key) != now.end())
                    continue;
                TodoItem* gone = item(was.key);
                // Set before the event goes out: the key has already left the list, so isValid()
                // would otherwise be false while listeners ask about the item. It is dropped only
                // after the event that refers to it.
                gone->leaving = true;
                QAccessibleEvent event(gone, QAccessible::ObjectDestroyed);
                QAccessible::updateAccessibility(&event);
                _items.drop(was.key);
            }
            for (const Seen& is : now) {
                const auto was = find(_seen, is.key);
                if (was == _seen.end()) {
                    QAccessibleEvent event(item(is.key), QAccessible::ObjectCreated);
                    QAccessible::updateAccessibility(&event);
                    // A new item has no earlier state to compare, and `was` must not be
                    // dereferenced here.
                    continue;
                }
                if (was->done != is.done) {
                    QAccessible::State changed;
                    // Marks which flag changed, not its new value; listeners read that from
                    // state().
                    changed.checked = true;
                    QAccessibleStateChangeEvent event(item(is.key), changed);
                    QAccessible::updateAccessibility(&event);
                }
                if (was->text != is.text) {
                    QAccessibleEvent event(item(is.key), QAccessible::NameChanged);
                    QAccessible::updateAccessibility(&event);
                }
            }
            // Replaced only after both loops, which still compare against the old snapshot.
            _seen = now;
        }
        // The keyboard cursor is where the focus is within the list.
        TodoCanvas* l = list();
        if (l && l->cursor() != _cursor) {
            _cursor = l->cursor();
            // The index check keeps item() from making an interface for a key that is not shown.
            if (_cursor && l->hasFocus() && index_of(*_cursor) >= 0) {
                QAccessibleEvent event(item(*_cursor), QAccessible::Focus);
                QAccessible::updateAccessibility(&event);
            }
        }
    }

private:
    std::vector<Seen> snapshot() const {
        std::vector<Seen> out;
        TodoCanvas* l = list();
        if (!l)
            return out;
        for (RowKey key : l->shown())
            if (const Json* it = l->item(key))
                out.push_back(
                    {key, record_bool(*it, "done", false), record_string(*it, "text", "")});
        return out;
    }

    // Mutable because child() is const in Qt's interface, yet items are made on first request.
    mutable AccessibleParts<RowKey, TodoItem> _items;
    std::vector<Seen> _seen;
    std::optional<RowKey> _cursor;
};

bool TodoItem::isValid() const {
    return _list.isValid() && (leaving || _list.index_of(_key) >= 0);
}

QWindow* TodoItem::window() const {
    return _list.window();
}

QAccessibleInterface* TodoItem::parent() const {
    return &_list;
}

QString TodoItem::text(QAccessible::Text t) const {
    TodoCanvas* l = _list.list();
    const Json* it = l ? l->item(_key) : nullptr;
    if (t == QAccessible::Name && it)
        return QString::fromStdString(record_string(*it, "text", ""));
    return {};
}

QRect TodoItem::rect() const {
    TodoCanvas* l = _list.list();
    const int index = _list.index_of(_key);
    if (!l || index < 0)
        return {};
    // From list to viewport coordinates: a row top of 200 with the view scrolled to 150 lies at
    // 50. Rows above the view come out negative.
    const QPoint top(0, TodoCanvas::row_top(std::size_t(index)) - l->view_top());
    return QRect(l->viewport()->mapToGlobal(top), QSize(l->viewport()->width(), ROW_H));
}

QAccessible::State TodoItem::state() const {
    QAccessible::State s;
    TodoCanvas* l = _list.list();
    const Json* it = l ? l->item(_key) : nullptr;
    // A removed item or a hidden list reports invisible and no other state.
    if (!it || !l->isVisible()) {
        s.invisible = true;
        return s;
    }
    s.checkable = true;
    s.checked = record_bool(*it, "done", false);
    s.focusable = true;
    s.focused = l->hasFocus() && l->cursor() == _key;
    s.hotTracked = l->hover() == _key;
    // Rows scrolled out of the view are there, only not on the screen.
    const QRect row = rect();
    const QRect view(l->viewport()->mapToGlobal(QPoint(0, 0)), l->viewport()->size());
    // A partly visible row still counts as on screen: in a view 300 high, a row starting at 290
    // does, one starting at 300 does not.
    if (!row.intersects(view))
        s.offscreen = true;
    return s;
}

QString TodoItem::localizedActionName(const QString& action) const {
    if (action == toggleAction())
        return QStringLiteral("勾选");
    if (action == EDIT_ACTION)
        return QStringLiteral("编辑");
    if (action == DELETE_ACTION)
        return QStringLiteral("删除");
    return {};
}

QString TodoItem::localizedActionDescription(const QString& action) const {
    if (action == toggleAction())
        return QStringLiteral("标为完成或未完成");
    if (action == EDIT_ACTION)
        return QStringLiteral("修改这一项的文字");
    if (action == DELETE_ACTION)
        return QStringLiteral("删除这一项");
    return {};
}

QStringList TodoItem::keyBindingsForAction(const QString& action) const {
    if (action == toggleAction())
        return {QStringLiteral("Space")};
    if (action == EDIT_ACTION)
        return {QStringLiteral("F2")};
    if (action == DELETE_ACTION)
        return {QStringLiteral("Delete")};
    return {};
}

void TodoItem::doAction(const QString& action) {
    TodoCanvas* l = _list.list();
    // Unknown names stop here, so the last branch below can only mean delete.
    if (!l || !actionNames().contains(action))
        return;
    // Later, from the event loop, as a click would: deleting the item takes this
    // interface with it, and a screen reader's call must return first.
    QTimer::singleShot(0, l, [list = QPointer<TodoCanvas>(l), key = _key, action] {
        if (!list || !list->item(key))
            return;
        if (action == toggleAction())
            list->toggle_done(key);
        else if (action == EDIT_ACTION)
            list->start_edit(key);
        else
            list->delete_item(key);
    });
}

// Qt offers class names to its factories; null leaves other classes to the rest.
QAccessibleInterface* todo_factory(const QString& key, QObject* object) {
    if (key == QLatin1String(TodoCanvas::staticMetaObject.className()))
        return new TodoAccessible(static_cast<TodoCanvas*>(object));
    return nullptr;
}

} // namespace

void install_todo_accessible(TodoCanvas& list) {
    use_own_accessible<TodoAccessible>(todo_factory, &list);
}

void announce_todo_changes(TodoCanvas& list) {
    // Checked before the query, which could otherwise create the interface and its snapshot for
    // nobody.
    if (!QAccessible::isActive())
        return;
    if (auto* iface = dynamic_cast<TodoAccessible*>(QAccessible::queryAccessibleInterface(&list)))
        iface->announce();
}

} // namespace pindrel
