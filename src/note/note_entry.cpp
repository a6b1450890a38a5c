// The body editor's focus ring and the to-do input line.
#include "note/note_window.h"
#include "note/todo_entry.h"

#include <QTextEdit>

namespace pindrel {

void NoteWindow::set_focus(bool on) {
    focus_ring = on;
    _redraw(std::max(MIN_W, win->width()), std::max(MIN_H, win->height()));
}

// The prompt is real text in the line, told from an entry only by exact match, so a typed copy of
// it is cleared too.
void NoteWindow::on_todo_entry_focus_in() {
    if (todo_entry->text() != QString::fromUtf8(TODO_PROMPT))
        return;
    todo_entry->clear();
    _colour_entry_text();
}

// Spaces alone count as empty and give way to the prompt.
void NoteWindow::on_todo_entry_focus_out() {
    if (!todo_entry->text().trimmed().isEmpty())
        return;
    todo_entry->setText(QString::fromUtf8(TODO_PROMPT));
    _colour_entry_text();
}

void NoteWindow::add_todo() {}

} // namespace pindrel
