#pragma once
// The notes file, its backup and the temporary file of a save.
#include "core/os/file_stamp.h"
#include "core/store/json.h"
#include "core/store/stored_text.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <optional>
#include <string_view>
#include <unordered_set>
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

// A cheap sign of the bytes of a file: enough to tell whether the file is still the
// one this program last read or wrote.
struct FileFingerprint {
    platform::FileStamp stamp;
    std::optional<std::size_t> hash; // of the bytes, when they were read or written
    // The stamp alone tells: any later change gives the file another stamp. False while a
    // change could still carry the times of the last one (within the grain of the file
    // system's times, or with no identity to compare): then only the bytes can tell.
    bool decisive = false;
};

// What saves learn of the notes file they write.
struct WrittenFile {
    FileFingerprint print; // of the file the last save wrote
    // The volume whose file system was seen to give a change right after a look at a file
    // a change time of its own, even within one tick of the clock: a stamp taken there
    // alone tells. Carried from save to save.
    std::optional<std::uint64_t> fresh_volume;
};

// notes.json, then the backup; the first that holds a top-level array. Writes nothing.
NoteList load_notes(const NotePaths& paths);

// Where save_target says: temporary file (flushed to disk when `durable`), the current file linked
// (or copied) beside the backup and put in its place, then an atomic replace (and, when `durable`,
// the folder synced). Stops silently at the first failed step; true when the notes file now holds
// `notes`. With `renew_backup` false the backup is left as it is: a notes file that could not be
// read must never replace the copy the notes came from. `written`, when given, receives the new
// notes file's fingerprint.
bool persist_notes(const NoteList& notes, const NotePaths& paths, bool durable = true,
                   bool renew_backup = true, WrittenFile* written = nullptr);

// Where a save of the notes file lands: notes.json itself through its temporary file, or,
// when notes.json is a symbolic link, the file the link leads to, through a temporary
// file beside that ("<target>.tmp", created exclusively as every temporary file is). None
// when the link cannot be followed or its target's folder is missing.
struct SaveTarget {
    std::filesystem::path file;
    std::filesystem::path tmp;
};
std::optional<SaveTarget> save_target(const NotePaths& paths);

// The durable steps of every file kept through a temporary one: the folder of `tmp` made
// again when it is missing, `text` into `tmp` (flushed to disk when `durable`), then
// `before_replace` (false stops there), the atomic replace of `target`, `after_replace`
// and, when `durable`, the folder synced. False at the first step that failed, with `tmp`
// removed again.
bool replace_durably(std::string_view text, const std::filesystem::path& tmp,
                     const std::filesystem::path& target, bool durable,
                     const std::function<bool()>& before_replace = {},
                     const std::function<void()>& after_replace = {});

// The notes file and its backup as this program read them and last wrote them. A save
// never destroys bytes that were not read back faithfully: before it replaces a notes file
// (or backup) that was read only with repairs or not at all, or a notes file that another
// program changed since, it keeps that file's bytes aside (see set_aside.h).
class NotesFile {
public:
    explicit NotesFile(NotePaths paths);

    // As load_notes, remembering what the first save owes the files it read; notes
    // without a usable id get fresh ones (give_fresh_ids), which makes the read a repair.
    NoteList load();
    // Sets aside what must be, then persists; false when the notes file does not hold
    // `notes` (a copy that could not be set aside stops the save before anything is replaced).
    bool save(const NoteList& notes, bool durable = true);

    const NotePaths& paths() const { return _paths; }
    // How notes.json read at the last load.
    Reading notes_reading() const { return _notes_reading; }
    // The last load's notes came from the backup: notes.json held no list.
    bool from_backup() const { return _from_backup; }

private:
    bool keep_what_is_owed(bool& renew_backup);

    NotePaths _paths;
    FileFingerprint _known; // notes.json as last read, set aside or written
    WrittenFile _written;
    bool _known_list = false;  // ...and it gave a list: the backup may be renewed from it
    bool _keep_notes = false;  // notes.json was read only with repairs or not at all
    bool _keep_backup = false; // the same for the backup
    Reading _notes_reading = Reading::missing;
    bool _from_backup = false;
};

// The largest id a note may have: exact in every JSON reader, and far enough from the end
// of the integer range that the next id never overflows.
inline constexpr long long MAX_NOTE_ID = (1LL << 53) - 1;

// A record that a window may be opened for: an object with any of a note's members and a
// usable "id". Members of other types are read as the note shows them (record_fields.h)
// and written back unchanged. Other entries stay in the list and are written back unchanged.
bool record_is_openable(const Json& entry);

// The "id" of an entry; 0 when it has none, or it is no whole number from 1 to MAX_NOTE_ID
// (1.0 is the id 1).
long long record_id(const Json& entry);

// Gives each note-like entry that has no usable id, or an id an earlier entry has, a fresh
// id beyond the largest, so that every note in the file can be shown and closed on its
// own. The number of entries given one.
std::size_t give_fresh_ids(NoteList& notes);

// 1 + the largest id in the list (entries without a usable id count as 0).
long long next_note_id(const NoteList& notes);

// The id for a new note: `next` (one more than the largest id given so far) while it is a
// usable id, then the smallest positive id that `taken` lacks.
long long new_note_id(long long next, const std::unordered_set<long long>& taken);

// The openable records in list order, each id only once: the first entry with an id
// claims it, so a later entry with the same id is left out even when the first one
// cannot be opened.
std::vector<NoteRecord*> records_to_open(NoteList& notes);

} // namespace pindrel
