#pragma once
// What screen readers see of a note's window and of the program: each note's window is a
// frame named after its note, which announces when that name, its pin or its mode
// changes; the program lists only the windows on the screen, so the hidden window that
// owns the notes stays out of the tree. The input line's prompt is not its text.
#include <cstddef>
#include <string>

class QWidget;

namespace pindrel {

class NoteWindow;
class TodoEntry;

// The name of a note's window: "待办 · N 项" in to-do mode, else the first line of its
// text that is not blank, or "便条" when there is none.
std::string note_window_name(const std::string& mode, const std::string& text, std::size_t items);

// Gives `window`, the window of `note`, the note's accessible interface. Called from the
// note's constructor once the window exists.
void install_note_accessible(QWidget& window, NoteWindow& note);

// Gives the to-do input line its accessible interface: what was typed is its text, the
// prompt it holds while nothing is its description. Called once the note's accessible
// interfaces are installed.
void install_entry_accessible(TodoEntry& entry);

// Tells screen readers what changed on `note` since it last told them. Cheap when no
// screen reader is listening.
void announce_note_changes(NoteWindow& note);

} // namespace pindrel
