#pragma once
// What screen readers see of a to-do list: the list is named and has one list item per
// item of the note's list, in list order, whether or not its row is drawn. An item is
// named by its text, its done state is its checked state, and it has actions to tick,
// edit and delete it. Items that come, go or change are announced.

namespace pindrel {

class TodoCanvas;

// The list's name.
inline constexpr const char* TODO_LIST_NAME = "待办事项";

// Gives `list` the list's accessible interface. Called from the list's constructor.
void install_todo_accessible(TodoCanvas& list);

// Tells screen readers what changed in `list` since it last told them: items added or
// removed, ticked or unticked, renamed. Cheap when no screen reader is listening.
void announce_todo_changes(TodoCanvas& list);

} // namespace pindrel
