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
            win->size(),
            win->pos(),
            HEADER_H,
            style->decor == Decor::glass};
}

void NoteWindow::on_motion(QMouseEvent* event) {
    const CardPointer::Hover hover = _pointer.motion(event->position(), _under_pointer());
    if (hover.changed)
        _redraw(std::max(MIN_W, win->width()), std::max(MIN_H, win->height()));
    if (canvas->cursor().shape() != hover.cursor)
        canvas->setCursor(hover.cursor);
}

void NoteWindow::set_hover(std::optional<Button> button) {
    if (_pointer.set_hover(button))
        _redraw(std::max(MIN_W, win->width()), std::max(MIN_H, win->height()));
}

void NoteWindow::on_click(QMouseEvent* event) {
    const PressTarget target =
        _pointer.press(event->position(), screen_pos(event), _under_pointer());
    switch (target.kind) {
    case PressTarget::button:
        // Closing destroys this window: nothing of it may be touched afterwards.
        if (target.pressed == Button::menu)
            open_menu_at(event);
        else
            press_control(control_of(target.pressed));
        return;
    case PressTarget::segment:
        switch_mode(target.mode);
        return;
    case PressTarget::move:
    case PressTarget::resize:
    case PressTarget::ignored:
    case PressTarget::nothing:
        return;
    }
}

void NoteWindow::on_drag(QMouseEvent* event) {
    _pointer.drag(screen_pos(event), _under_pointer(), [this](const CardPointer::Step& step) {
        if (step.move_to)
            win->move(*step.move_to);
        if (step.resize_to) {
            const QPoint corner = win->pos();
            win->resize(*step.resize_to);
            if (win->pos() != corner)
                win->move(corner);
        }
    });
}

void NoteWindow::on_release(QMouseEvent*) {
    const CardPointer::Ended ended = _pointer.release();
    if (ended == CardPointer::Ended::nothing)
        return;
    data["x"] = win->x();
    data["y"] = win->y();
    // A move leaves the size alone where the screen holds the window smaller than its
    // record: on a larger screen the note gets its stored size back.
    const bool moved_only = ended == CardPointer::Ended::move;
    if (!moved_only || stored_pixels(data, "w", 340) <= win->width())
        data["w"] = win->width();
    if (!moved_only || stored_pixels(data, "h", 380) <= win->height())
        data["h"] = win->height();
    save();
    _layout();
}

void NoteWindow::switch_mode(std::optional<NoteMode> mode) {
    const NoteMode to =
        mode ? *mode : (mode_of(data) == NoteMode::note ? NoteMode::todo : NoteMode::note);
    data["mode"] = std::string(mode_name(to));
    save();
    _layout();
}

void NoteWindow::toggle_pin() {
    const bool pinned = !record_bool(data, "pinned", true);
    data["pinned"] = pinned;
    // Changed on the live window: re-creating it through the toolkit's flags would
    // unmap and remap it. Refused or not, the choice is stored.
    platform::set_window_above(static_cast<std::uintptr_t>(win->winId()), pinned);
    save();
    _layout();
}

} // namespace pindrel
