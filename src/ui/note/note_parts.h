#pragma once
// The object names of a note window's parts, for whatever looks a part up in the window:
// its accessibility and the tests.
namespace pindrel::part {

inline constexpr char CARD_SURFACE[] = "card_surface";
inline constexpr char BODY_EDITOR[] = "body_editor";
inline constexpr char TODO_AREA[] = "todo_area";
inline constexpr char TODO_LIST[] = "todo_list";
inline constexpr char TODO_ENTRY[] = "todo_entry";

} // namespace pindrel::part
