// Pointer input on the card: hover, buttons, the mode switch, moving and resizing.
#include "app/app.h"
#include "note/note_window.h"
#include "note/record_fields.h"

#include <QMouseEvent>

namespace pindrel {

void NoteWindow::on_click(QMouseEvent*) {}

void NoteWindow::on_drag(QMouseEvent*) {}

void NoteWindow::on_release(QMouseEvent*) {}

void NoteWindow::on_motion(QMouseEvent*) {}

void NoteWindow::open_menu_at(QMouseEvent*) {}

void NoteWindow::set_hover(const std::optional<std::string>& button) {
    if (button == _hover_btn)
        return;
    _hover_btn = button;
    _redraw(std::max(MIN_W, win->width()), std::max(MIN_H, win->height()));
}

void NoteWindow::switch_mode(const std::optional<std::string>& mode) {
    const std::string current = record_string(data, "mode", "note");
    data["mode"] = mode ? *mode : (current == "note" ? "todo" : "note");
    save();
    _layout();
}

void NoteWindow::toggle_pin() {
    data["pinned"] = !record_bool(data, "pinned", true);
    save();
    _layout();
}

} // namespace pindrel
