// The note without a pointer: Tab goes round the body and the card's drawn controls, and
// a focused control is pressed with Space or Return.
#include "ui/note/body_editor.h"
#include "ui/note/card_surface.h"
#include "ui/note/note_host.h"
#include "ui/note/note_window.h"
#include "ui/note/todo_entry.h"
#include "ui/todo/todo_canvas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTextEdit>
#include <array>

namespace pindrel {

namespace {

// In the order they stand on the card, from the mode switch to the close button.
constexpr std::array<CardControl, 6> CONTROLS{CardControl::note, CardControl::todo,
                                              CardControl::pin,  CardControl::plus,
                                              CardControl::menu, CardControl::close};

} // namespace

bool NoteWindow::_on_tab(bool forward) {
    std::vector<QWidget*> stops;
    if (mode_of(_record) == NoteMode::todo)
        stops = {&_entry(), &_list()};
    else
        stops = {_body_editor};
    const int widgets = static_cast<int>(stops.size());
    const int count = widgets + static_cast<int>(CONTROLS.size());
    int at = -1;
    if (_focus_control) {
        for (int i = 0; i < static_cast<int>(CONTROLS.size()); ++i)
            if (*_focus_control == CONTROLS[i])
                at = widgets + i;
    } else if (QWidget* focused = QApplication::focusWidget()) {
        for (int i = 0; i < widgets; ++i)
            if (focused == stops[i] || stops[i]->isAncestorOf(focused))
                at = i;
    }
    const int next = at < 0 ? (forward ? 0 : count - 1) : (at + (forward ? 1 : count - 1)) % count;
    const Qt::FocusReason reason = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
    if (next < widgets) {
        _set_focus_control(std::nullopt);
        stops[next]->setFocus(reason);
    } else {
        _surface->setFocus(reason);
        _set_focus_control(CONTROLS[next - widgets]);
    }
    return true;
}

bool NoteWindow::_on_control_key(const QKeyEvent* event) {
    if (!_focus_control)
        return false;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Closing destroys this window: nothing of it may be touched afterwards.
        press_control(*_focus_control);
        return true;
    default:
        return false;
    }
}

bool NoteWindow::_on_find_key(const QKeyEvent* event) {
    // A key event rather than a QShortcut: every note would hold the same shortcut, and
    // Qt counts those of all notes as one ambiguous key.
    if (event->key() != Qt::Key_F ||
        (event->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    _host.show_notes_list();
    return true;
}

void NoteWindow::press_control(CardControl control) {
    switch (control) {
    case CardControl::close:
        _host.close_note(this);
        break;
    case CardControl::menu:
        _open_menu_at_button();
        break;
    case CardControl::plus:
        _host.add_note();
        break;
    case CardControl::pin:
        _toggle_pin();
        break;
    case CardControl::note:
        _switch_mode(NoteMode::note);
        break;
    case CardControl::todo:
        _switch_mode(NoteMode::todo);
        break;
    }
}

void NoteWindow::_set_focus_control(std::optional<CardControl> control) {
    if (control == _focus_control)
        return;
    _focus_control = control;
    _redraw(std::max(MIN_W, _window->width()), std::max(MIN_H, _window->height()));
}

} // namespace pindrel
