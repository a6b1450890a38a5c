/*
 * Maps a popup menu's drawing surface to a two-level accessible tree that stores only indices and
 * reads the live menu on every query. Installation puts a pointer to the menu in a property of the
 * surface; the factory recognises surfaces by that property, and the panel interface finds the
 * menu through it. The panel creates entry interfaces on demand and caches them, and each entry
 * goes back through the panel to reach its item, its siblings and the surface. Geometry comes from
 * the same item bands that a press uses to work out where to click, so a reported rectangle and a
 * simulated click agree.
 */
#include "ui/menu/menu_accessible.h"

#include "ui/menu/accessible_install.h"
#include "ui/menu/popup_menu.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <utility>

namespace pindrel {

namespace {

// The dynamic property of a menu surface that names its menu.
constexpr const char* MENU_PROPERTY = "pindrel_popup_menu";

class MenuAccessible;

// An entry of the main panel (sub = -1) or entry `sub` of the sub-panel of main entry
// `main`; it has no object of its own.
class MenuEntry : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuEntry(MenuAccessible& panel, int main, int sub) : _panel(panel), _main(main), _sub(sub) {}

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    const MenuItem* item() const;

    // A plain reference is enough: the panel's cache deletes its entries when the panel goes, so
    // an entry does not outlive it.
    MenuAccessible& _panel;
    const int _main;
    const int _sub;
};

// The root of the tree. Its children are the main entries only; sub-panel entries hang below the
// main entry that opens them.
class MenuAccessible : public QAccessibleWidget {
public:
    explicit MenuAccessible(QWidget* surface)
        : QAccessibleWidget(surface, QAccessible::PopupMenu) {}

    QWidget* surface() const { return widget(); }

    PopupMenu* menu() const {
        QObject* held = widget() ? widget()->property(MENU_PROPERTY).value<QObject*>() : nullptr;
        return qobject_cast<PopupMenu*>(held);
    }

    int childCount() const override {
        const PopupMenu* m = menu();
        return m ? int(m->items.size()) : 0;
    }
    QAccessibleInterface* child(int index) const override {
        return index >= 0 && index < childCount() ? entry(index, -1) : nullptr;
    }
    // Comparing pointers works because the cache hands out the same interface for the same
    // indices; a fresh object per call would never match.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i)
            if (entry(i, -1) == child)
                return i;
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        for (int i = 0; i < childCount(); ++i) {
            QAccessibleInterface* c = child(i);
            if (c->rect().contains(x, y))
                return c;
            // A sub-panel lies beside the main column, outside its parent entry's rectangle, so
            // each entry's own children have to be asked as well.
            if (QAccessibleInterface* inner = c->childAt(x, y))
                return inner;
        }
        return nullptr;
    }

    // One interface per entry for the life of the menu.
    MenuEntry* entry(int main, int sub) const {
        // Main entries are cached under sub = -1, which cannot collide with a sub-panel index, as
        // those start at 0. The range is not checked here; child() does that before it calls.
        return _entries.get({main, sub}, [&] {
            return new MenuEntry(*const_cast<MenuAccessible*>(this), main, sub);
        });
    }

private:
    mutable AccessibleParts<std::pair<int, int>, MenuEntry> _entries;
};

// Looks the item up anew each time, so indices the menu no longer has give null instead of a stale
// pointer. For main 2 and sub 1 this is items[2].items[1], or null when items[2] has no sub-panel
// or just one entry in it.
const MenuItem* MenuEntry::item() const {
    const PopupMenu* m = _panel.menu();
    if (!m || _main < 0 || _main >= int(m->items.size()))
        return nullptr;
    const MenuItem& top = m->items[std::size_t(_main)];
    if (_sub < 0)
        return &top;
    return top.is_sub() && _sub < int(top.items.size()) ? &top.items[std::size_t(_sub)] : nullptr;
}

bool MenuEntry::isValid() const {
    return _panel.isValid() && item() != nullptr;
}

QWindow* MenuEntry::window() const {
    return _panel.window();
}

// Mirrors child(): a main entry answers with the panel, a sub-panel entry with the main entry of
// the same index.
QAccessibleInterface* MenuEntry::parent() const {
    return _sub < 0 ? static_cast<QAccessibleInterface*>(&_panel) : _panel.entry(_main, -1);
}

int MenuEntry::childCount() const {
    const MenuItem* it = item();
    return _sub < 0 && it && it->is_sub() ? int(it->items.size()) : 0;
}

QAccessibleInterface* MenuEntry::child(int index) const {
    return index >= 0 && index < childCount() ? _panel.entry(_main, index) : nullptr;
}

int MenuEntry::indexOfChild(const QAccessibleInterface* child) const {
    for (int j = 0; j < childCount(); ++j)
        if (_panel.entry(_main, j) == child)
            return j;
    return -1;
}

QAccessibleInterface* MenuEntry::childAt(int x, int y) const {
    for (int j = 0; j < childCount(); ++j)
        if (QAccessibleInterface* c = child(j); c->rect().contains(x, y))
            return c;
    return nullptr;
}

QString MenuEntry::text(QAccessible::Text t) const {
    const MenuItem* it = item();
    if (t == QAccessible::Name && it && !it->is_sep())
        return QString::fromStdString(it->label);
    return {};
}

// Works in the surface's coordinates and converts to the screen at the end. The null check on the
// item also proves both indices in range for the lookups below. Entry 2 in the open sub-panel of
// main entry 3 gets x = WIDTH and the third band of that sub-panel's own list.
QRect MenuEntry::rect() const {
    const PopupMenu* m = _panel.menu();
    const MenuItem* it = item();
    QWidget* surface = _panel.surface();
    if (!m || !it || !surface)
        return {};
    int column = 0;
    int row = _main;
    menu::Items list(m->items);
    if (_sub >= 0) {
        if (m->open_sub() != _main)
            return {}; // its panel is closed: it is nowhere on the screen
        column = MenuCore::WIDTH;
        row = _sub;
        list = menu::Items(m->items[std::size_t(_main)].items);
    }
    const menu::Band band = menu::item_bands(list)[std::size_t(row)];
    const QRect local(column, band.top, MenuCore::WIDTH, band.bottom - band.top);
    return QRect(surface->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role MenuEntry::role() const {
    const MenuItem* it = item();
    return it && it->is_sep() ? QAccessible::Separator : QAccessible::MenuItem;
}

QAccessible::State MenuEntry::state() const {
    QAccessible::State s;
    const PopupMenu* m = _panel.menu();
    const MenuItem* it = item();
    // A closed or hidden menu reports only invisible; hover and check states are left out. A menu
    // that was found implies a surface, since it is read from that widget.
    if (!m || !it || !m->is_open() || !_panel.surface()->isVisible()) {
        s.invisible = true;
        return s;
    }
    const menu::MenuView view = m->view();
    if (_sub >= 0) {
        if (m->open_sub() != _main)
            s.invisible = true;
        else if (view.sub_hover == _sub)
            s.hotTracked = true;
        // An entry of a sub-panel without an action ignores presses.
        if (!it->cmd)
            s.disabled = true;
    } else {
        if (view.hover == _main)
            s.hotTracked = true;
        if (it->is_sub() && _sub < 0) {
            s.hasPopup = true;
            s.expandable = true;
            s.expanded = m->open_sub() == _main;
            s.collapsed = !s.expanded;
        }
    }
    // A sub-panel's entries are choices, one of them marked: each can carry the mark,
    // also while another one does.
    if (it->type == MenuKind::check || it->marked() || (_sub >= 0 && it->cmd))
        s.checkable = true;
    s.checked = it->marked();
    return s;
}

// An empty list also makes doAction() refuse the press. The test for an action applies to
// sub-panel entries only; a main entry that is not a separator always offers the press.
QStringList MenuEntry::actionNames() const {
    const MenuItem* it = item();
    if (!it || it->is_sep() || (_sub >= 0 && !it->cmd))
        return {};
    return {pressAction()};
}

void MenuEntry::doAction(const QString& action) {
    if (action != pressAction() || actionNames().isEmpty())
        return;
    PopupMenu* m = _panel.menu();
    // Later, from the event loop, as a click would: choosing an entry closes the menu,
    // which takes this interface with it, and a screen reader's call must return first.
    QTimer::singleShot(0, m, [menu = QPointer<PopupMenu>(m), main = _main, sub = _sub] {
        if (!menu || !menu->is_open())
            return;
        if (sub < 0) {
            const MenuItem& it = menu->items[std::size_t(main)];
            if (it.is_sub()) {
                menu->open_sub_panel(main);
                return;
            }
            const menu::Band band = menu::item_bands(menu->items)[std::size_t(main)];
            // Clicks the middle of the entry: a band from 40 to 64 gives y = 52. The click may
            // destroy the menu, so nothing touches it afterwards.
            menu->on_click(MenuCore::WIDTH / 2, (band.top + band.bottom) / 2);
            return;
        }
        // The sub-panel has to be open before the click, which lands in the middle of the second
        // column.
        menu->open_sub_panel(main);
        const menu::Band band =
            menu::item_bands(menu->items[std::size_t(main)].items)[std::size_t(sub)];
        menu->on_click(MenuCore::WIDTH + MenuCore::WIDTH / 2, (band.top + band.bottom) / 2);
    });
}

QAccessibleInterface* menu_factory(const QString&, QObject* object) {
    auto* surface = qobject_cast<QWidget*>(object);
    if (surface && surface->property(MENU_PROPERTY).isValid())
        return new MenuAccessible(surface);
    // Null leaves other widgets to Qt's remaining factories.
    return nullptr;
}

} // namespace

// The property must hold a QObject pointer, the type the panel reads back before casting to the
// menu. The factory is installed with the first menu only; later ones just set their property and
// drop an interface Qt made too early.
void install_menu_accessible(QWidget& surface, PopupMenu& menu) {
    surface.setProperty(MENU_PROPERTY, QVariant::fromValue(static_cast<QObject*>(&menu)));
    // After the property: an interface made before it was set is not the menu's.
    use_own_accessible<MenuAccessible>(menu_factory, &surface);
}

} // namespace pindrel
