#pragma once
// What a note's body shows, read once from the record's "mode" and written back as it.
#include "core/store/json.h"

#include <string_view>

namespace pindrel {

enum class NoteMode { note, todo };

// The stored name of a mode: "note" or "todo".
constexpr std::string_view mode_name(NoteMode mode) {
    switch (mode) {
    case NoteMode::note:
        return "note";
    case NoteMode::todo:
        return "todo";
    }
    return "note";
}

// A record without a readable "mode" shows its text; any stored mode but "note" shows the
// list (the record keeps the string it had until the mode is switched).
inline NoteMode mode_of(const Json& record) {
    const auto it = record.find("mode");
    if (it == record.end() || !it->is_string() || it->get_ref<const std::string&>() == "note")
        return NoteMode::note;
    return NoteMode::todo;
}

} // namespace pindrel
