#pragma once
// What the notes list shows: every note, open and closed, as rows in the order they are
// listed, and with a query only those that match it. Without a query the open notes come
// first and the closed ones after them, each group newest change first; with one, the
// better match comes first (rank_of), then the newer change, then an open note before a
// closed one. Notes equal in all of that keep the order they were given in.
#include "core/search/note_search.h"
#include "core/store/json.h"

#include <cstddef>
#include <string>
#include <vector>

namespace pindrel {

struct ListSource {
    const NoteRecord* record = nullptr;
    bool open = false;
};

struct ListRow {
    std::size_t source = 0; // index into the sources
    // The first non-blank line of the text, or "待办 · 2/5 项" for a note showing its list
    // (and for one without text that has items), or "（空白便条）".
    std::string title;
    // Where a match lies outside the title: that line, trimmed, with "…" before it when
    // its start is left out so that the match shows; else empty.
    std::string detail;
    // The matched characters, as byte ranges of `title` and of `detail`.
    std::vector<TextMatch::Span> title_marks, detail_marks;
    // The first match as byte ranges of the note's text, when it lies in the text (not in
    // a to-do item): what the opened note selects.
    std::optional<TextMatch::Span> text_match;
};

// What a note is searched in: its text, then each to-do item's text on a line of its own.
std::string searched_text(const NoteRecord& record);
// "待办 · done/all 项".
std::string todo_progress_label(const NoteRecord& record);

std::vector<ListRow> list_notes(const std::vector<ListSource>& sources, const NoteQuery& query);

} // namespace pindrel
