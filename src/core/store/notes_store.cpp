#include "core/store/notes_store.h"

#include "core/os/durable_file.h"
#include "core/os/folder_sync.h"
#include "core/os/private_folder.h"
#include "core/os/thread_cache.h"
#include "core/store/set_aside.h"
#include "core/store/stored_text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>
#include <unordered_set>

namespace pindrel {

namespace {

// The integer value of `v` when it is an integer within [lo, hi].
bool integer_within(const Json& v, long long lo, long long hi, long long* out = nullptr) {
    long long value = 0;
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(LLONG_MAX)) {
            return false;
        }
        value = static_cast<long long>(u);
    } else if (v.is_number_integer()) {
        value = v.get<std::int64_t>();
    } else if (v.is_number_float()) {
        // 1.0 is the id 1, as a reader that holds every number as a double wrote it.
        const double d = v.get<double>();
        if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) || d != std::floor(d)) {
            return false;
        }
        value = static_cast<long long>(d);
    } else {
        return false;
    }
    if (value < lo || value > hi) {
        return false;
    }
    if (out) {
        *out = value;
    }
    return true;
}

// The members a note's record is made of; an object with none of them is no note.
bool is_note_like(const Json& entry) {
    if (!entry.is_object()) {
        return false;
    }
    for (const char* key :
         {"id", "text", "todos", "mode", "style", "color", "pinned", "x", "y", "w", "h"}) {
        if (entry.contains(key)) {
            return true;
        }
    }
    return false;
}

} // namespace

NotePaths NotePaths::in(const std::filesystem::path& data_dir) {
    return {data_dir / "notes.json", data_dir / "notes.backup.json", data_dir / "notes.json.tmp",
            data_dir / "notes.backup.json.tmp"};
}

namespace {

namespace fs = std::filesystem;
using platform::FileStamp;

constexpr std::int64_t SECOND = 1'000'000'000;
// Coarse file systems (FAT) keep times to 2 seconds; the others to a tick of the clock or
// finer (exFAT: 10 ms).
constexpr std::int64_t COARSE_GRAIN = 2 * SECOND;
constexpr std::int64_t FINE_GRAIN = SECOND / 100;

std::size_t hash_of(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}

// Whether a stamp taken when the clock showed `clock` stands for one version of the file:
// it has an identity and a change time, and the clock had left the last change behind by
// more than the grain of the times, so any later change carries a later change time.
bool stamp_decides(const FileStamp& stamp, std::int64_t clock) {
    if (!stamp.exists || stamp.file == 0 || stamp.changed == 0) {
        return false;
    }
    const bool whole_seconds = stamp.modified % SECOND == 0 && stamp.changed % SECOND == 0;
    return clock - stamp.changed >= (whole_seconds ? COARSE_GRAIN : FINE_GRAIN);
}

// Whether `path`, whose stamp is now `now`, still holds what `known` stands for.
bool still_the_same(const FileFingerprint& known, const FileStamp& now, const fs::path& path) {
    if (!known.stamp.exists || !now.exists) {
        return known.stamp.exists == now.exists;
    }
    if (now == known.stamp && known.decisive) {
        return true;
    }
    if (now.size != known.stamp.size) {
        return false;
    }
    if (!known.hash) {
        return now == known.stamp; // nothing to compare the bytes with
    }
    // Same size, but new times (a touch, a copy of the same bytes) or times that cannot tell.
    const std::optional<std::string> bytes = read_stored_bytes(path);
    return bytes && hash_of(*bytes) == *known.hash;
}

struct ListRead {
    std::optional<Json> list; // the top-level array
    Reading how = Reading::missing;
    FileFingerprint print;
};

// What stands for the version of `path` now; its bytes, when readable, in `bytes`.
FileFingerprint fingerprint_of(const fs::path& path, std::optional<std::string>& bytes) {
    FileFingerprint print;
    // The stamp first: a change while the bytes are read then shows as a new stamp.
    const std::int64_t clock = platform::stamp_clock();
    print.stamp = platform::stamp_file(path);
    bytes = read_stored_bytes(path);
    if (bytes) {
        print.hash = hash_of(*bytes);
        print.decisive = stamp_decides(print.stamp, clock);
    }
    return print;
}

ListRead read_list(const fs::path& path) {
    ListRead read;
    std::optional<std::string> bytes;
    read.print = fingerprint_of(path, bytes);
    std::optional<Json> value = parse_stored_file(bytes, path, &read.how);
    if (value && value->is_array()) {
        read.list = std::move(value);
    } else if (value) {
        read.how = Reading::unreadable; // a readable file whose top is no array
    }
    return read;
}

NoteList as_list(Json&& array) {
    NoteList notes;
    for (Json& entry : array.get_ref<Json::array_t&>()) {
        notes.push_back(std::move(entry));
    }
    return notes;
}

} // namespace

NoteList load_notes(const NotePaths& paths) {
    return NotesFile(paths).load();
}

bool replace_durably(std::string_view text, const std::filesystem::path& tmp,
                     const std::filesystem::path& target, bool durable,
                     const std::function<bool()>& before_replace,
                     const std::function<void()>& after_replace) {
    // A data folder removed or renamed while the program runs is made again: the notes
    // then land where the next start looks for them.
    std::error_code ec;
    const std::filesystem::path folder = tmp.parent_path();
    if (!folder.empty() && !std::filesystem::exists(folder, ec) && !ec &&
        !platform::make_private_folder(folder)) {
        return false;
    }
    if (!platform::write_file(tmp, text, durable)) {
        return false;
    }
    if ((before_replace && !before_replace()) || !platform::replace_file(tmp, target)) {
        // Whole, but never to be used: it would only take room.
        std::filesystem::remove(tmp, ec);
        return false;
    }
    if (after_replace) {
        after_replace();
    }
    if (durable) {
        // Without this a crash right after the save can bring back the old file.
        platform::sync_folder(target.parent_path());
    }
    return true;
}

std::optional<SaveTarget> save_target(const NotePaths& paths) {
    const fs::path file = platform::followed_link(paths.notes);
    if (file.empty()) {
        return std::nullopt;
    }
    if (file == paths.notes) {
        return SaveTarget{paths.notes, paths.tmp};
    }
    // A link the user made (into a synced folder, say): the save replaces the file it
    // leads to, from a temporary file beside it, as a rename never crosses folders
    // safely. When that folder is gone (a drive not mounted) the save fails: making it
    // here, or replacing the link by a file, would cut the notes off from the copy the
    // user follows.
    std::error_code ec;
    if (!fs::is_directory(file.parent_path(), ec)) {
        return std::nullopt;
    }
    fs::path tmp = file;
    tmp += ".tmp";
    return SaveTarget{file, tmp};
}

bool persist_notes(const NoteList& notes, const NotePaths& paths, bool durable, bool renew_backup,
                   WrittenFile* written) {
    // One buffer for every save: a fresh half megabyte each time costs more in page faults
    // than writing the text into it.
    thread_local std::string* mine = nullptr;
    const std::optional<SaveTarget> target = save_target(paths);
    if (!target) {
        return false;
    }
    std::string& text = platform::thread_cache(mine);
    text.clear();
    append_stored_text(text, notes);
    FileStamp before; // the temporary file, which no other program writes
    std::optional<std::uint64_t> fresh_volume = written ? written->fresh_volume : std::nullopt;
    const auto before_replace = [&] {
        if (written) {
            before = platform::stamp_file(target->tmp);
        }
        std::error_code ec;
        const bool had_notes = std::filesystem::exists(target->file, ec);
        if (ec) {
            return false;
        }
        if (!had_notes || !renew_backup) {
            return true;
        }
        // The current file gets a second name beside the backup, which then takes the
        // backup's place in one step: no moment of the save leaves a backup cut short, and
        // no byte is copied. The replace then gives notes.json the new file, the old one
        // stays the backup. For a linked notes.json the backup is still made here, in the
        // data folder, of the file the link leads to (a copy when that is on another
        // drive): never a second link to the file the save is about to replace.
        const bool probe = written && !fresh_volume;
        const std::int64_t clock = probe ? platform::stamp_clock() : 0;
        if (!platform::link_or_copy(target->file, paths.backup_tmp)) {
            return false;
        }
        const FileStamp linked = probe ? platform::stamp_file(paths.backup_tmp) : FileStamp{};
        if (!platform::replace_file(paths.backup_tmp, paths.backup)) {
            return false;
        }
        if (probe) {
            // Both steps change the file (its links, its name): with change times taken
            // from the clock's tick alone, two changes within one tick carry the same time.
            const FileStamp moved = platform::stamp_file(paths.backup);
            if (platform::stamp_clock() == clock && linked.file != 0 && moved.file == linked.file &&
                moved.changed > linked.changed) {
                fresh_volume = moved.volume;
            }
        }
        return true;
    };
    FileFingerprint print;
    const auto after_replace = [&] {
        if (!written) {
            return;
        }
        print.stamp = platform::stamp_file(target->file);
        print.hash = hash_of(text);
        // Someone else's file already, or written since (a rename leaves the time of the
        // last write as it was): only the bytes can tell.
        if (!before.exists || print.stamp.file != before.file ||
            print.stamp.volume != before.volume || print.stamp.modified != before.modified ||
            print.stamp.size != text.size()) {
            return;
        }
        // With change times of their own the look just taken gives any later change
        // another time.
        print.decisive = fresh_volume == print.stamp.volume ||
                         stamp_decides(print.stamp, platform::stamp_clock());
    };
    const bool done =
        replace_durably(text, target->tmp, target->file, durable, before_replace, after_replace);
    if (done && written) {
        written->print = print;
        written->fresh_volume = fresh_volume;
    }
    return done;
}

NotesFile::NotesFile(NotePaths paths) : _paths(std::move(paths)) {}

NoteList NotesFile::load() {
    ListRead notes = read_list(_paths.notes);
    _known = notes.print;
    _known_list = notes.list.has_value();
    _notes_reading = notes.how;
    // Writing back cannot give these bytes again.
    _keep_notes = notes.how == Reading::repaired || notes.how == Reading::unreadable;
    _keep_backup = false;
    _from_backup = false;
    // A note whose id cannot be used (or was used before) opens under a fresh one, which the
    // next save writes: the bytes read are owed a copy then, as after a repaired read.
    if (notes.list) {
        NoteList list = as_list(std::move(*notes.list));
        if (give_fresh_ids(list) != 0) {
            _keep_notes = true;
            _notes_reading = Reading::repaired;
        }
        return list;
    }
    ListRead backup = read_list(_paths.backup);
    _keep_backup = backup.how == Reading::repaired || backup.how == Reading::unreadable;
    if (backup.list) {
        _from_backup = true;
        NoteList list = as_list(std::move(*backup.list));
        _keep_backup = give_fresh_ids(list) != 0 || _keep_backup;
        return list;
    }
    return {};
}

bool NotesFile::keep_what_is_owed(bool& renew_backup) {
    const FileStamp now = platform::stamp_file(_paths.notes);
    if (now.exists) {
        if (!still_the_same(_known, now, _paths.notes)) {
            // Put there by another program (an editor, a sync tool) since the last read or
            // save: kept whole, and never made the backup, whatever it holds.
            if (!set_aside(_paths.notes, "changed")) {
                return false;
            }
            std::optional<std::string> bytes;
            _known = fingerprint_of(_paths.notes, bytes);
            _known_list = false;
            _keep_notes = false;
        } else if (_keep_notes) {
            if (!set_aside(_paths.notes, "unreadable")) {
                return false;
            }
            _keep_notes = false;
        }
    }
    renew_backup = _known_list;
    if (renew_backup && _keep_backup && now.exists) {
        if (platform::stamp_file(_paths.backup).exists && !set_aside(_paths.backup, "unreadable")) {
            return false;
        }
        _keep_backup = false;
    }
    return true;
}

bool NotesFile::save(const NoteList& notes, bool durable) {
    bool renew_backup = false;
    if (!keep_what_is_owed(renew_backup)) {
        return false;
    }
    if (!persist_notes(notes, _paths, durable, renew_backup, &_written)) {
        return false;
    }
    _known = _written.print;
    _known_list = true;
    _keep_notes = false;
    return true;
}

long long record_id(const Json& entry) {
    if (!entry.is_object()) {
        return 0;
    }
    const auto id = entry.find("id");
    long long value = 0;
    if (id == entry.end() || !integer_within(*id, 1, MAX_NOTE_ID, &value)) {
        return 0;
    }
    return value;
}

bool record_is_openable(const Json& entry) {
    // Members of other types are read as the note shows them (record_fields.h).
    return is_note_like(entry) && record_id(entry) != 0;
}

std::size_t give_fresh_ids(NoteList& notes) {
    std::unordered_set<long long> taken;
    std::vector<NoteRecord*> fresh;
    for (NoteRecord& record : notes) {
        // An id belongs to the first entry that has it; a later one is another note.
        const long long id = record_id(record);
        if (id != 0 && taken.insert(id).second) {
            continue;
        }
        if (is_note_like(record)) {
            fresh.push_back(&record);
        }
    }
    long long next = 1;
    for (const long long id : taken) {
        next = std::max(next, id + 1);
    }
    for (NoteRecord* record : fresh) {
        const long long id = new_note_id(next, taken);
        taken.insert(id);
        next = id + 1;
        (*record)["id"] = id;
    }
    return fresh.size();
}

long long next_note_id(const NoteList& notes) {
    long long largest = 0;
    for (const NoteRecord& record : notes) {
        largest = std::max(largest, record_id(record));
    }
    return largest + 1;
}

std::vector<NoteRecord*> records_to_open(NoteList& notes) {
    std::vector<NoteRecord*> open;
    std::unordered_set<long long> ids;
    for (NoteRecord& record : notes) {
        // The first entry with an id claims it, openable or not: closing the note of a
        // later one would remove both.
        const long long id = record_id(record);
        if (id != 0 && ids.insert(id).second && record_is_openable(record)) {
            open.push_back(&record);
        }
    }
    return open;
}

long long new_note_id(long long next, const std::unordered_set<long long>& taken) {
    if (next >= 1 && next <= MAX_NOTE_ID && taken.count(next) == 0) {
        return next;
    }
    long long id = 1;
    while (taken.count(id) != 0) {
        ++id;
    }
    return id;
}

} // namespace pindrel
