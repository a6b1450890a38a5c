// Pointer input on the card: hover, buttons, the mode switch, moving and resizing.
#include "app/record_fields.h"
#include "note/card_surface.h"
#include "note/note_host.h"
#include "note/note_placement.h"
#include "note/note_window.h"
#include "note/pointer_geometry.h"
#include "platform/window_attrs.h"

#include <QMouseEvent>
#include <QTimer>

namespace pindrel {

namespace {

// Screen positions are whole pixels; the window is placed on them.
QPoint screen_pos(const QMouseEvent* event) {
    return event->globalPosition().toPoint();
}

} // namespace

std::optional<Button> NoteWindow::_hit_button(const QMouseEvent* event) const {
    return hit_button(_buttons, event->position(), ui_scale());
}

bool NoteWindow::_hit_resize(const QMouseEvent* event) const {
    return hit_resize(event->position(), win->size());
}

void NoteWindow::on_motion(QMouseEvent* event) {
    const auto button = _hit_button(event);
    set_hover(button);
    const Qt::CursorShape shape =
        cursor_at(event->position(), button.has_value(), win->size(), HEADER_H);
    if (canvas->cursor().shape() != shape)
        canvas->setCursor(shape);
}

void NoteWindow::set_hover(std::optional<Button> button) {
    if (button == _hover_btn)
        return;
    _hover_btn = button;
    _redraw(std::max(MIN_W, win->width()), std::max(MIN_H, win->height()));
}

void NoteWindow::on_click(QMouseEvent* event) {
    const PressTarget target =
        press_target(_buttons, _segments, event->position(), ui_scale(), win->size(), HEADER_H);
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
        _drag = screen_pos(event) - win->pos();
        _dragging = true;
        return;
    case PressTarget::resize: {
        const QPoint at = screen_pos(event);
        _resize = ResizeStart{win->width(), win->height(), at.x(), at.y()};
        _dragging = true;
        return;
    }
    case PressTarget::ignored:
    case PressTarget::nothing:
        return;
    }
}

void NoteWindow::on_drag(QMouseEvent* event) {
    const QPoint at = screen_pos(event);
    if (_drag) {
        // Not kept on the screen: a note may hang over any edge, negative positions too.
        win->move(at - *_drag);
    } else if (_resize) {
        const QPoint corner = win->pos();
        win->resize(resized(QSize(_resize->w, _resize->h), QPoint(_resize->x, _resize->y), at,
                            QSize(MIN_W, MIN_H)));
        if (win->pos() != corner)
            win->move(corner);
        if (style->decor != Decor::glass)
            _schedule_relayout();
    }
    if (_drag || _resize)
        _dragging = true;
}

void NoteWindow::on_release(QMouseEvent*) {
    if (_drag || _resize) {
        data["x"] = win->x();
        data["y"] = win->y();
        // A move leaves the size alone where the screen holds the window smaller than its
        // record: on a larger screen the note gets its stored size back.
        const bool moved_only = _drag.has_value();
        if (!moved_only || stored_pixels(data, "w", 340) <= win->width())
            data["w"] = win->width();
        if (!moved_only || stored_pixels(data, "h", 380) <= win->height())
            data["h"] = win->height();
        save();
        _layout();
    }
    _drag.reset();
    _resize.reset();
    _dragging = false;
}

void NoteWindow::_schedule_relayout() {
    if (!_relayout_job) {
        _relayout_job = new QTimer(this);
        _relayout_job->setSingleShot(true);
        _relayout_job->setInterval(RELAYOUT_MS);
        connect(_relayout_job, &QTimer::timeout, this, &NoteWindow::_do_relayout);
    }
    _relayout_job->start(); // a pending one is cancelled by the restart
}

void NoteWindow::_do_relayout() {
    if (_relayout_job)
        _relayout_job->stop();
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
