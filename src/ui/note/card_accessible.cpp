/*
 * Exposes the painted header controls of a card to screen readers through Qt's accessibility
 * interfaces. CardAccessible looks its note up afresh for each query and reads the note's button
 * and segment tables, while CardControl holds just an id and asks the card for validity, area and
 * state, so neither keeps a copy of what was drawn. Presses travel the other way, through a queued
 * call to the note's press_control. A control whose id has left the tables reports itself invalid.
 */
#include "ui/note/card_accessible.h"

#include "core/look/catalog.h"
#include "core/store/record_fields.h"
#include "render/card/pointer_geometry.h"
#include "ui/menu/accessible_install.h"
#include "ui/note/card_surface.h"
#include "ui/note/note_host.h"
#include "ui/note/note_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <string>
#include <vector>

namespace pindrel {

const char* card_control_label(CardControlId control) {
    if (control.segment) {
        switch (control.mode) {
        case NoteMode::note:
            return "便签";
        case NoteMode::todo:
            return "待办";
        }
        return "";
    }
    switch (control.button) {
    case Button::close:
        return "关闭";
    case Button::menu:
        return "菜单";
    case Button::plus:
        return "新建便条";
    case Button::pin:
        return "置顶";
    }
    return "";
}

namespace {

// The note whose card `surface` shows: a sibling object of the note's window, under the
// hidden main window that owns both.
NoteWindow* note_of(const QWidget* surface) {
    // Searched on each call, as the surface exists before the note holds its window. Until then
    // the result is null, which callers must handle.
    const QWidget* window = surface ? surface->parentWidget() : nullptr;
    const QObject* owner = window ? window->parent() : nullptr;
    if (!owner)
        return nullptr;
    for (QObject* child : owner->children())
        if (auto* note = dynamic_cast<NoteWindow*>(child); note && note->window() == window)
            return note;
    return nullptr;
}

class CardAccessible;

// One button or segment; it has no object of its own.
class CardControl : public AccessibleLeaf {
public:
    // The card is held by reference and keeps this object in its _controls, so a control must not
    // be used once its card interface is gone.
    CardControl(CardAccessible& card, CardControlId name) : _card(card), _name(name) {}

    bool isValid() const override;
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    CardControlId name() const { return _name; }

private:
    bool is_segment() const { return _name.segment; }

    CardAccessible& _card;
    const CardControlId _name;
};

class CardAccessible : public QAccessibleWidget {
public:
    explicit CardAccessible(QWidget* surface)
        : QAccessibleWidget(surface, QAccessible::Pane, QStringLiteral("便条")) {}

    NoteWindow* note() const { return note_of(widget()); }
    QWidget* surface() const { return widget(); }

    // The controls on the card now, in table order: the buttons, then the segments.
    std::vector<CardControlId> controls() const {
        std::vector<CardControlId> out;
        if (const NoteWindow* n = note()) {
            for (const CardButton& b : n->buttons())
                out.push_back({false, b.name});
            // Button::close is a mere filler here: comparison and order() ignore the button of a
            // segment.
            for (const CardSegment& s : n->segments())
                out.push_back({true, Button::close, s.mode});
        }
        return out;
    }

    int childCount() const override { return int(controls().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<CardControlId> names = controls();
        // The tables may have shrunk since the reader asked for the count, so an index past the
        // end gives null.
        if (index < 0 || index >= int(names.size()))
            return nullptr;
        return control(names[std::size_t(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<CardControlId> names = controls();
        // Comparing addresses works because control() hands out the same object for the same id.
        for (std::size_t i = 0; i < names.size(); ++i)
            if (control(names[i]) == child)
                return int(i);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // The point is in screen coordinates, as CardControl::rect() is. Where areas overlap the
        // lower index wins, so a button goes before a segment.
        for (int i = 0; i < childCount(); ++i)
            if (QAccessibleInterface* c = child(i); c && c->rect().contains(x, y))
                return c;
        return nullptr;
    }

    // A control's area in window pixels: a button's hit square, a segment's box.
    QRectF area(CardControlId name) const {
        const NoteWindow* n = note();
        if (!n)
            return {};
        // Table positions are image pixels and get divided by SCALE. The half width is already in
        // window pixels, so it takes the ui scale alone.
        const double half = BUTTON_HALF * n->ui_scale();
        for (const CardButton& b : n->buttons())
            if (!name.segment && b.name == name.button)
                return QRectF(double(b.cx) / SCALE - half, double(b.cy) / SCALE - half, 2 * half,
                              2 * half);
        for (const CardSegment& s : n->segments())
            if (name.segment && s.mode == name.mode)
                return QRectF(QPointF(s.left / SCALE, s.top / SCALE),
                              QPointF(s.right / SCALE, s.bottom / SCALE));
        return {};
    }

    // Each control keeps one interface for the life of the card: screen readers hold on
    // to it across renders, which replace the tables but not the controls.
    CardControl* control(CardControlId name) const {
        // order() is the key: a segment's is 100 plus its mode, so a Button value of 100 or more
        // would collide with a segment. The const_cast is needed because const queries create the
        // controls, which hold a non-const card.
        return _controls.get(name.order(), [&] {
            return new CardControl(*const_cast<CardAccessible*>(this), name);
        });
    }

private:
    mutable AccessibleParts<int, CardControl> _controls;
};

bool CardControl::isValid() const {
    if (!_card.isValid())
        return false;
    // Without a note the table list is empty, so a control also turns invalid when its note can't
    // be found.
    for (const CardControlId n : _card.controls())
        if (n == _name)
            return true;
    return false;
}

QWindow* CardControl::window() const {
    return _card.window();
}

QAccessibleInterface* CardControl::parent() const {
    return &_card;
}

QString CardControl::text(QAccessible::Text t) const {
    if (t == QAccessible::Name)
        return QString::fromUtf8(card_control_label(_name));
    return {};
}

QRect CardControl::rect() const {
    const QRectF area = _card.area(_name);
    // A control no longer in the tables has a null area and so gets an empty rectangle.
    if (area.isNull() || !_card.surface())
        return {};
    // Rounds outward so that no part of the control is cut off: a span from 10.5 to 20.5 becomes
    // 10 to 21, 11 pixels wide.
    const QRect r = area.toAlignedRect();
    return QRect(_card.surface()->mapToGlobal(r.topLeft()), r.size());
}

QAccessible::Role CardControl::role() const {
    // The pin is on or off. Qt's AT-SPI bridge has no toggle-button role, and
    // a push button's checked state goes unannounced there; a check box's state is read.
    if (!is_segment() && _name.button == Button::pin)
        return QAccessible::CheckBox;
    return is_segment() ? QAccessible::RadioButton : QAccessible::Button;
}

QAccessible::State CardControl::state() const {
    QAccessible::State s;
    const NoteWindow* n = _card.note();
    if (!n || !_card.surface()->isVisible())
        s.invisible = true;
    // Everything below reads the note, so without one the state is just invisible.
    if (!n)
        return s;
    if (!is_segment() && n->hovered_button() == _name.button)
        s.hotTracked = true;
    if (is_segment()) {
        s.checkable = true;
        // Checked comes from the note's record, not from the tables of the last render.
        s.checked = mode_of(n->record()) == _name.mode;
    } else if (_name.button == Button::pin) {
        s.checkable = true;
        s.checked = record_bool(n->record(), "pinned", true);
    }
    return s;
}

void CardControl::doAction(const QString& action) {
    if (action != pressAction())
        return;
    NoteWindow* n = _card.note();
    // Null when the note is already gone; the press is then dropped.
    if (!n)
        return;
    // Later, from the event loop, as a click would: closing the note takes this
    // interface with it, and a screen reader's call must return first.
    QTimer::singleShot(0, n, [note = QPointer<NoteWindow>(n), name = _name] {
        // The lambda captures the id by value and not `this`, since the control may be gone when
        // it runs. With the note as context object, Qt also drops the call if the note is
        // destroyed first.
        NoteWindow* w = note.data();
        if (!w)
            return;
        w->press_control(name.segment ? control_of(name.mode) : control_of(name.button));
    });
}

QAccessibleInterface* card_factory(const QString& key, QObject* object) {
    // Qt asks a factory for the class names of an object in turn; null for other names leaves them
    // to other factories. The matching name is what makes the downcast to QWidget valid.
    if (key == QLatin1String(CardSurface::staticMetaObject.className()))
        return new CardAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

void announce_card_checked(QWidget& surface, CardControlId control) {
    if (!QAccessible::isActive())
        return;
    // The query may create the interface. If it yields some other type, there is no card control
    // to announce and the call does nothing.
    auto* card = dynamic_cast<CardAccessible*>(QAccessible::queryAccessibleInterface(&surface));
    if (!card)
        return;
    QAccessible::State changed;
    // The flags in this event say which states changed, not their new values. Listeners read the
    // value back through state(), so the note's record must be updated before this is called.
    changed.checked = true;
    QAccessibleStateChangeEvent event(card->control(control), changed);
    QAccessible::updateAccessibility(&event);
}

void install_card_accessible(QWidget& surface) {
    use_own_accessible<CardAccessible>(card_factory, &surface);
}

} // namespace pindrel
