// The body editor's focus ring and the to-do input line.
#include "ui/note/note_window.h"
#include "ui/note/todo_entry.h"
#include "ui/todo/todo_canvas.h"
#include "ui/todo/todo_text.h"

#include <QTextEdit>

namespace pindrel {

void NoteWindow::_set_focus_ring(bool on) {
    if (!_live) // focus moves while the window is built and torn down
        return;
    _focus_ring = on;
    _redraw(std::max(MIN_W, _window->width()), std::max(MIN_H, _window->height()));
}

void NoteWindow::_on_entry_focus_in() {
    if (!_live)
        return;
    if (_entry().text() != QString::fromUtf8(TodoEntry::PROMPT))
        return;
    _entry().clear();
    _colour_entry_text();
}

void NoteWindow::_on_entry_focus_out() {
    if (!_live)
        return;
    if (!_entry().text().trimmed().isEmpty())
        return;
    _entry().setText(QString::fromUtf8(TodoEntry::PROMPT));
    _colour_entry_text();
}

void NoteWindow::_add_todo() {
    const QString typed = one_line(_entry().text()).trimmed();
    if (typed.isEmpty() || typed == QString::fromUtf8(TodoEntry::PROMPT))
        return;
    auto todos = _record.find("todos");
    if (todos == _record.end())
        todos = _record.emplace("todos", Json::array()).first;
    else if (!todos->is_array())
        return; // never replace what the list holds; such a record is not opened anyway
    todos->push_back(Json{{"text", typed.toStdString()}, {"done", false}});
    _mark_changed();
    // The field keeps the focus, so it stays empty rather than showing the prompt.
    _entry().clear();
    _colour_entry_text();
    save();
    _list().redraw();
}

} // namespace pindrel
