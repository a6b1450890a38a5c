// The note menu: its entries (note_menu_items.h) made into commands of this note and of
// the program each time it opens, and the one menu a note keeps open at a time.
#include "core/store/record_fields.h"
#include "render/menu/note_menu_items.h"
#include "ui/note/note_host.h"
#include "ui/note/note_window.h"

#include <QMouseEvent>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <utility>

namespace pindrel {

namespace {

// The commands of the program as a whole; false for those of the note.
bool run_on_host(NoteHost& host, const NoteAction& action) {
    switch (action.command) {
    case NoteCommand::add_note:
        host.add_note();
        return true;
    case NoteCommand::set_style:
        host.set_global_style(action.argument);
        return true;
    case NoteCommand::set_colour:
        host.set_global_color(action.argument);
        return true;
    case NoteCommand::set_font:
        host.set_global_font(action.argument);
        return true;
    case NoteCommand::quit:
        host.quit_app();
        return true;
    case NoteCommand::switch_mode:
    case NoteCommand::toggle_pin:
    case NoteCommand::toggle_autostart:
        return false;
    }
    return false;
}

} // namespace

std::vector<MenuItem> NoteWindow::_menu_items() {
    const Config& settings = _host.settings();
    const NoteMenuState state{settings.style,
                              settings.color,
                              settings.font,
                              &_host.installed_fonts(),
                              record_bool(_record, "pinned", true),
                              settings.autostart};
    // Commands run after the menu has gone, from the event loop: a command of this note
    // runs only while the note is still open.
    const auto run = [&host = _host, note = QPointer<NoteWindow>(this)](const NoteAction& action) {
        if (run_on_host(host, action))
            return;
        if (note && host.find_window(note->_id) == note.data())
            note->_run(action);
    };
    const auto to_items =
        [&run](const auto& self,
               const std::vector<NoteMenuEntry>& entries) -> std::vector<MenuItem> {
        std::vector<MenuItem> items;
        for (const NoteMenuEntry& entry : entries) {
            MenuItem item;
            item.type = entry.type;
            item.label = entry.label;
            item.on = entry.on;
            item.mark = entry.mark;
            if (entry.type == MenuKind::cmd || entry.type == MenuKind::check)
                item.cmd = [run, action = entry.action] { run(action); };
            item.items = self(self, entry.items);
            items.push_back(std::move(item));
        }
        return items;
    };
    return to_items(to_items, note_menu_entries(state));
}

void NoteWindow::_run(const NoteAction& action) {
    switch (action.command) {
    case NoteCommand::switch_mode:
        _switch_mode(std::nullopt);
        break;
    case NoteCommand::toggle_pin:
        _toggle_pin();
        break;
    case NoteCommand::toggle_autostart:
        _toggle_autostart();
        break;
    default:
        run_on_host(_host, action);
        break;
    }
}

void NoteWindow::_open_menu_at(QMouseEvent* event) {
    QPoint anchor;
    if (event) {
        const QPointF at = event->globalPosition();
        anchor = QPoint(int(std::floor(at.x())), int(std::floor(at.y())));
    } else {
        anchor = _window->pos() + QPoint(30, 30);
    }
    _open_menu(anchor);
}

void NoteWindow::_open_menu(QPoint anchor) {
    if (_menu) {
        _menu->close();
        _menu->deleteLater();
    }
    _menu = new PopupMenu(_host.owner_window(), _menu_items(), anchor.x(), anchor.y());
    _menu->setParent(this); // the note owns the menu it opened last
}

void NoteWindow::_open_menu_at_button() {
    const std::vector<CardButton>& drawn = buttons();
    const auto button = std::find_if(drawn.begin(), drawn.end(),
                                     [](const CardButton& b) { return b.name == Button::menu; });
    if (button == drawn.end()) {
        _open_menu_at(nullptr);
        return;
    }
    _open_menu(_window->mapToGlobal(QPoint(button->cx / SCALE, button->cy / SCALE)));
}

void NoteWindow::_toggle_autostart() {
    _host.set_autostart(!_host.settings().autostart);
}

} // namespace pindrel
