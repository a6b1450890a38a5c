#pragma once
// The notes file, its backup and the temporary file of a save.
#include "app/json.h"

#include <filesystem>
#include <functional>
#include <list>
#include <string_view>
#include <vector>

namespace pindrel {

// Stable references: a note window keeps a reference to its record for its whole life.
using NoteList = std::list<NoteRecord>;

struct NotePaths {
    std::filesystem::path notes;      // "notes.json"
    std::filesystem::path backup;     // "notes.backup.json"
    std::filesystem::path tmp;        // "notes.json.tmp"
    std::filesystem::path backup_tmp; // "notes.backup.json.tmp", the next backup on its way
    static NotePaths in(const std::filesystem::path& data_dir);
};

// notes.json, then the backup; the first that holds a top-level array. Writes nothing.
// `notes_file_good`, when given, tells whether notes.json itself gave the list.
NoteList load_notes(const NotePaths& paths, bool* notes_file_good = nullptr);

// Temporary file (flushed to disk when `durable`), the current file linked (or copied)
// beside the backup and put in its place, then an atomic replace (and, when `durable`, the folder
// synced). Stops silently at the first failed step; true when the notes file now holds `notes`.
// With `renew_backup` false the backup is left as it is: a notes file that could not be read must
// never replace the copy the notes came from.
bool persist_notes(const NoteList& notes, const NotePaths& paths, bool durable = true,
                   bool renew_backup = true);

// The durable steps of every file kept through a temporary one: `text` into `tmp` (flushed
// to disk when `durable`), then `before_replace` (false stops there), the atomic replace of
// `target` and, when `durable`, the folder synced. False at the first step that failed.
bool replace_durably(std::string_view text, const std::filesystem::path& tmp,
                     const std::filesystem::path& target, bool durable,
                     const std::function<bool()>& before_replace = {});

// The largest id a note may have: exact in every JSON reader, and far enough from the end
// of the integer range that the next id never overflows.
inline constexpr long long MAX_NOTE_ID = (1LL << 53) - 1;

// A record that a window may be opened for: an object with an integer "id" from 1 to
// MAX_NOTE_ID and members of the stored types ("x", "y", "w", "h" any number). Other
// entries stay in the list and are written back unchanged.
bool record_is_openable(const Json& entry);

// The "id" of an entry; 0 when it has none, or it is no integer from 1 to MAX_NOTE_ID.
long long record_id(const Json& entry);

// 1 + the largest id in the list (entries without a usable id count as 0).
long long next_note_id(const NoteList& notes);

// The openable records in list order, each id only once: the first entry with an id
// claims it, so a later entry with the same id is left out even when the first one
// cannot be opened.
std::vector<NoteRecord*> records_to_open(NoteList& notes);

} // namespace pindrel
