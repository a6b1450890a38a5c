#pragma once
// Notes closed with their close button, newest first, kept in "notes.closed.json" so that
// they can be opened again. Each entry wraps the record as it was held, unchanged, with
// the time of the close beside it:
//     [{"closed_at": "2026-12-21T06:05:12", "note": {"id": 3, "text": ...}}, ...]
// The file has the stored text form and the durable steps of the notes file. One that
// cannot be read never holds anything up: its bytes are set aside and a fresh list
// starts.
#include "core/store/json.h"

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

class ClosedNotes {
public:
    static constexpr std::size_t KEPT = 50;

    explicit ClosedNotes(const std::filesystem::path& data_dir);

    // Newest first. The file is read the first time anything asks.
    const std::deque<ClosedNote>& entries();
    // Puts the note at the front, drops what lies beyond KEPT and writes the file; false
    // when the file could not be written (the list in memory still holds the note).
    bool add(NoteRecord record, std::string closed_at);
    // Takes the entry out of the list and writes the file; false for an index beyond the
    // list or when the file could not be written.
    bool remove(std::size_t index);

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
