#pragma once
// The notes file, its backup and the temporary file of a save.
#include "app/json.h"

#include <filesystem>
#include <list>

namespace pindrel {

// Stable references: a note window keeps a reference to its record for its whole life.
using NoteList = std::list<NoteRecord>;

struct NotePaths {
    std::filesystem::path notes;  // "notes.json"
    std::filesystem::path backup; // "notes.backup.json"
    std::filesystem::path tmp;    // "notes.json.tmp"
    static NotePaths in(const std::filesystem::path& data_dir);
};

// notes.json, then the backup; the first that holds a top-level array. Writes nothing.
NoteList load_notes(const NotePaths& paths);

// Temporary file (flushed to disk when `durable`), the current file copied over the
// backup, then an atomic replace. Stops silently at the first failed step; true when the
// notes file now holds `notes`.
bool persist_notes(const NoteList& notes, const NotePaths& paths, bool durable = true);

// A record that a window may be opened for: an object with an integer "id" and members
// of the stored types. Other entries stay in the list and are written back unchanged.
bool record_is_openable(const Json& entry);

// The "id" of an entry; 0 when it has none (or it is no integer).
long long record_id(const Json& entry);

} // namespace pindrel
