// The body editor's focus ring and the to-do input line.
#include "ui/note/note_window.h"
#include "ui/note/todo_entry.h"
#include "ui/todo/todo_canvas.h"
#include "ui/todo/todo_text.h"

#include <QTextEdit>

namespace pindrel {

void NoteWindow::set_focus(bool on) {
    focus_ring = on;
    _redraw(std::max(MIN_W, win->width()), std::max(MIN_H, win->height()));
}

void NoteWindow::on_todo_entry_focus_in() {
    if (todo_entry().text() != QString::fromUtf8(TODO_PROMPT))
        return;
    todo_entry().clear();
    _colour_entry_text();
}

void NoteWindow::on_todo_entry_focus_out() {
    if (!todo_entry().text().trimmed().isEmpty())
        return;
    todo_entry().setText(QString::fromUtf8(TODO_PROMPT));
    _colour_entry_text();
}

void NoteWindow::add_todo() {
    const QString typed = one_line(todo_entry().text()).trimmed();
    if (typed.isEmpty() || typed == QString::fromUtf8(TODO_PROMPT))
        return;
    auto todos = data.find("todos");
    if (todos == data.end())
        todos = data.emplace("todos", Json::array()).first;
    else if (!todos->is_array())
        return; // never replace what the list holds; such a record is not opened anyway
    todos->push_back(Json{{"text", typed.toStdString()}, {"done", false}});
    // The field keeps the focus, so it stays empty rather than showing the prompt.
    todo_entry().clear();
    _colour_entry_text();
    save();
    todo_canvas().redraw();
}

} // namespace pindrel
