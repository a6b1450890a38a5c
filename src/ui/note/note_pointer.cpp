// Pointer input on the card: hover, buttons, the mode switch, moving and resizing.
#include "core/os/window_attrs.h"
#include "core/store/record_fields.h"
#include "render/card/note_placement.h"
#include "render/card/pointer_geometry.h"
#include "ui/note/card_surface.h"
#include "ui/note/note_host.h"
#include "ui/note/note_window.h"

#include <QMouseEvent>
#include <algorithm>

namespace pindrel {

namespace {

// Screen positions are whole pixels; the window is placed on them.
QPoint screen_pos(const QMouseEvent* event) {
    return event->globalPosition().toPoint();
}

} // namespace

CardUnderPointer NoteWindow::_under_pointer() const {
    return {buttons(),
            segments(),
            ui_scale(),
            _window->size(),
            _window->pos(),
            HEADER_H,
            _style->decor == Decor::glass};
}

void NoteWindow::_on_motion(QMouseEvent* event) {
    const CardPointer::Hover hover = _pointer.motion(event->position(), _under_pointer());
    if (hover.changed)
        _redraw(std::max(MIN_W, _window->width()), std::max(MIN_H, _window->height()));
    if (_surface->cursor().shape() != hover.cursor)
        _surface->setCursor(hover.cursor);
}

void NoteWindow::_set_hover(std::optional<Button> button) {
    if (_pointer.set_hover(button))
        _redraw(std::max(MIN_W, _window->width()), std::max(MIN_H, _window->height()));
}

void NoteWindow::_on_press(QMouseEvent* event) {
    const PressTarget target =
        _pointer.press(event->position(), screen_pos(event), _under_pointer());
    switch (target.kind) {
    case PressTarget::button:
        // Closing destroys this window: nothing of it may be touched afterwards.
        if (target.pressed == Button::menu)
            _open_menu_at(event);
        else
            press_control(control_of(target.pressed));
        return;
    case PressTarget::segment:
        _switch_mode(target.mode);
        return;
    case PressTarget::move:
    case PressTarget::resize:
    case PressTarget::ignored:
    case PressTarget::nothing:
        return;
    }
}

void NoteWindow::_on_drag(QMouseEvent* event) {
    _pointer.drag(screen_pos(event), _under_pointer(), [this](const CardPointer::Step& step) {
        if (step.move_to)
            _window->move(*step.move_to);
        if (step.resize_to) {
            const QPoint corner = _window->pos();
            _window->resize(*step.resize_to);
            if (_window->pos() != corner)
                _window->move(corner);
        }
    });
}

void NoteWindow::_on_release(QMouseEvent*) {
    const CardPointer::Ended ended = _pointer.release();
    if (ended == CardPointer::Ended::nothing)
        return;
    _record["x"] = _window->x();
    _record["y"] = _window->y();
    // A move leaves the size alone where the screen holds the window smaller than its
    // record: on a larger screen the note gets its stored size back.
    const bool moved_only = ended == CardPointer::Ended::move;
    if (!moved_only || stored_pixels(_record, "w", 340) <= _window->width())
        _record["w"] = _window->width();
    if (!moved_only || stored_pixels(_record, "h", 380) <= _window->height())
        _record["h"] = _window->height();
    save();
    _layout();
}

void NoteWindow::_switch_mode(std::optional<NoteMode> mode) {
    const NoteMode to =
        mode ? *mode : (mode_of(_record) == NoteMode::note ? NoteMode::todo : NoteMode::note);
    if (to != mode_of(_record))
        _mark_changed();
    _record["mode"] = std::string(mode_name(to));
    save();
    _layout();
}

void NoteWindow::_toggle_pin() {
    const bool pinned = !record_bool(_record, "pinned", true);
    _record["pinned"] = pinned;
    // Changed on the live window: re-creating it through Qt's flags would
    // unmap and remap it. Refused or not, the choice is stored.
    platform::set_window_above(static_cast<std::uintptr_t>(_window->winId()), pinned);
    save();
    _layout();
}

} // namespace pindrel
