#pragma once
// Notes closed with their close button, newest first, kept in "notes.closed.json" so that
// they can be opened again. Each entry wraps the record as it was held, unchanged, with
// the time of the close beside it:
//     [{"closed_at": "2026-12-21T06:05:12", "note": {"id": 3, "text": ...}}, ...]
// The file has the stored text form and the durable steps of the notes file. One that
// cannot be read never holds anything up: its bytes are set aside and a fresh list
// starts.
#include "core/store/json.h"
#include "core/store/notes_store.h"

#include <cstddef>
#include <deque>
#include <filesystem>
#include <string>

namespace pindrel {

// How a list of closed notes names one: the first line of its text that is not blank,
// cut to LABEL_CHARS characters ("…" marks the cut); "待办 · N 项" for a note without text
// that has to-do items or is in to-do mode; "（空白便条）" for one with neither.
inline constexpr std::size_t LABEL_CHARS = 20;
std::string closed_note_label(const NoteRecord& record);
// The first line of `text` that is not blank, trimmed and cut as above; empty when there
// is none.
std::string first_line_label(const std::string& text);
// "待办 · N 项": how a to-do list of `items` items is named.
std::string todo_count_label(std::size_t items);

struct ClosedNote {
    NoteRecord record;     // exactly as it was held when the note closed
    std::string closed_at; // local time of the close, "YYYY-MM-DDTHH:MM:SS"
};

// Whether `open` holds the note of `closed`: a record equal to it in everything but the
// id and what a note's window fills in when it opens a record (a missing colour, an empty
// text). A close writes its entry before the notes file loses the note, a reopen the notes
// file before the entry goes (with a fresh id when the old one is taken), so a kill in
// between leaves such a pair; the open copy holds all the entry holds.
bool still_open(const ClosedNote& closed, const NoteList& open);

class ClosedNotes {
public:
    static constexpr std::size_t KEPT = 50;

    explicit ClosedNotes(const std::filesystem::path& data_dir);

    // Newest first. The file is read the first time anything asks.
    const std::deque<ClosedNote>& entries();
    // Puts the note at the front, drops what lies beyond KEPT and writes the file; false
    // when the file could not be written, and then the list is as it was before: a note
    // that was not kept must stay open.
    bool add(NoteRecord record, std::string closed_at);
    // Takes the entry out of the list and writes the file; false for an index beyond the
    // list or when the file could not be written.
    bool remove(std::size_t index);

    // Takes out every entry that `open` still holds (see still_open) and writes the file
    // when any went: a close or a reopen cut short between its two writes. The number of
    // entries taken out; they stay out of this run's list even when the write fails.
    std::size_t forget_open(const NoteList& open);

    const std::filesystem::path& path() const { return _path; }

private:
    void _load();
    bool _write();

    std::filesystem::path _path;
    std::filesystem::path _tmp;
    std::deque<ClosedNote> _entries;
    bool _loaded = false;
    // The file on disk holds bytes that the list does not give back; they are copied
    // aside before the first write replaces them.
    bool _set_aside_pending = false;
};

} // namespace pindrel
