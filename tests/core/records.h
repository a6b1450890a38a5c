#pragma once
// Records the core tests build their notes from.
#include "core/store/json.h"
#include "core/store/notes_store.h"

#include <string>

namespace pindrel::testing {

// The record of the note a first start makes, member for member in its stored order.
inline Json first_start_record() {
    Json r = Json::object();
    r["id"] = 1;
    r["text"] = "";
    r["todos"] = Json::array();
    r["mode"] = "note";
    r["style"] = "skeuo";
    r["color"] = "yellow";
    r["pinned"] = true;
    r["x"] = 170;
    r["y"] = 156;
    r["w"] = 340;
    r["h"] = 380;
    return r;
}

// One note, id 1, holding `text`.
inline NoteList one_note(const std::string& text) {
    NoteList notes;
    notes.push_back(Json{{"id", 1}, {"text", text}});
    return notes;
}

} // namespace pindrel::testing
