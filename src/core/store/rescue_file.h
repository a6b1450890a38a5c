#pragma once
// Notes that could not be saved when the program ended, written where the data folder's
// faults do not reach, and offered back at the next start.
#include "core/store/notes_store.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <vector>

namespace pindrel {

// Writes `notes` as a new file "notes.rescued-YYYYMMDD-HHMMSS.json" (local time of `when`,
// numbered "-2", "-3" ... while the name is taken) into the first of `folders` that can
// hold it, each made when missing. Flushed to disk before this returns. The file written,
// or nullopt when no folder took it.
std::optional<std::filesystem::path> write_rescue(const NoteList& notes,
                                                  const std::vector<std::filesystem::path>& folders,
                                                  std::time_t when = std::time(nullptr));

struct RescuedNotes {
    std::filesystem::path file;
    NoteList notes;
};

// Every readable rescue file in `folders`, the oldest first (by the time in its name).
// Files that are no list of notes are left where they are and not listed.
std::vector<RescuedNotes> read_rescues(const std::vector<std::filesystem::path>& folders);

// Once its notes are back in the notes file, the rescue file is kept under the name
// "notes.restored-<the same stamp>.json", never offered again. The new name, or nullopt
// when it could not be renamed (it is then offered again at the next start).
std::optional<std::filesystem::path> retire_rescue(const std::filesystem::path& file);

// Puts the rescued entries into `notes`: an entry whose id a note has replaces that note
// when it differs, one with a new id is added, one without a usable id is added unless an
// equal entry is there. Notes the rescue lacks stay. The number of entries changed or added.
std::size_t merge_rescued(NoteList& notes, const NoteList& rescued);

} // namespace pindrel
