#include "app/notes_store.h"

#include "app/kept_aside.h"
#include "app/stored_text.h"
#include "platform/durable_file.h"
#include "platform/folder_sync.h"

#include <algorithm>
#include <chrono>
#include <climits>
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

bool todos_are_well_formed(const Json& todos) {
    if (!todos.is_array()) {
        return false;
    }
    for (const Json& item : todos) {
        if (!item.is_object()) {
            return false;
        }
        const auto text = item.find("text");
        const auto done = item.find("done");
        if ((text != item.end() && !text->is_string()) ||
            (done != item.end() && !done->is_boolean())) {
            return false;
        }
    }
    return true;
}

} // namespace

NotePaths NotePaths::in(const std::filesystem::path& data_dir) {
    return {data_dir / "notes.json", data_dir / "notes.backup.json", data_dir / "notes.json.tmp",
            data_dir / "notes.backup.json.tmp"};
}

namespace {

namespace fs = std::filesystem;

// Coarse file systems (FAT) keep modification times to 2 seconds.
constexpr auto TIME_GRAIN = std::chrono::seconds(2);

std::size_t hash_of(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}

// The file's size and time as they are now; `exists` false when there is no regular file.
FileFingerprint stat_of(const fs::path& path) {
    FileFingerprint print;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return print;
    }
    print.size = fs::file_size(path, ec);
    if (!ec) {
        print.mtime = fs::last_write_time(path, ec);
    }
    print.exists = !ec;
    return print;
}

// Whether `path` still holds what `known` stands for.
bool still_the_same(const FileFingerprint& known, const fs::path& path) {
    const FileFingerprint now = stat_of(path);
    if (!known.exists || !now.exists) {
        return known.exists == now.exists;
    }
    if (now.size != known.size) {
        return false;
    }
    if (now.mtime == known.mtime && !known.racy) {
        return true;
    }
    if (!known.hash) {
        return now.mtime == known.mtime; // nothing to compare the bytes with
    }
    const std::optional<std::string> bytes = read_stored_bytes(path);
    return bytes && hash_of(*bytes) == *known.hash;
}

struct ListRead {
    std::optional<Json> list; // the top-level array
    Reading how = Reading::missing;
    FileFingerprint print;
};

ListRead read_list(const fs::path& path) {
    ListRead read;
    // The time first: a change while the bytes are read then shows as a new time.
    read.print = stat_of(path);
    const std::optional<std::string> bytes = read_stored_bytes(path);
    if (bytes) {
        read.print.hash = hash_of(*bytes);
        read.print.racy = fs::file_time_type::clock::now() - read.print.mtime < TIME_GRAIN;
    }
    bool repaired = false;
    std::optional<Json> value = bytes ? parse_stored_text(*bytes, &repaired) : std::nullopt;
    std::error_code ec;
    if (value && value->is_array()) {
        read.how = repaired ? Reading::repaired : Reading::faithful;
        read.list = std::move(value);
    } else if (bytes || fs::exists(path, ec)) {
        read.how = Reading::unreadable; // also a readable file whose top is no array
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
                     const std::function<bool()>& before_replace) {
    if (!platform::write_file(tmp, text, durable)) {
        return false;
    }
    if (before_replace && !before_replace()) {
        return false;
    }
    if (!platform::replace_file(tmp, target)) {
        return false;
    }
    if (durable) {
        // Without this a crash right after the save can bring back the old file.
        platform::sync_folder(target.parent_path());
    }
    return true;
}

bool persist_notes(const NoteList& notes, const NotePaths& paths, bool durable, bool renew_backup,
                   FileFingerprint* written) {
    // One buffer for every save: a fresh half megabyte each time costs more in page faults
    // than writing the text into it.
    thread_local std::string text;
    text.clear();
    append_stored_text(text, notes);
    FileFingerprint print;
    const bool done = replace_durably(text, paths.tmp, paths.notes, durable, [&] {
        if (written) {
            // Taken from the temporary file, which no other program writes: after the
            // replace, notes.json might already be someone else's.
            print = stat_of(paths.tmp);
            print.size = text.size();
            print.hash = hash_of(text);
            print.racy = true;
        }
        std::error_code ec;
        const bool had_notes = std::filesystem::exists(paths.notes, ec);
        if (ec) {
            return false;
        }
        // The current file gets a second name beside the backup, which then takes the
        // backup's place in one step: no moment of the save leaves a backup cut short, and
        // no byte is copied. The replace then gives notes.json the new file, the old one
        // stays the backup.
        return !had_notes || !renew_backup ||
               (platform::link_or_copy(paths.notes, paths.backup_tmp) &&
                platform::replace_file(paths.backup_tmp, paths.backup));
    });
    if (done && written) {
        *written = print;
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
    if (notes.list) {
        return as_list(std::move(*notes.list));
    }
    ListRead backup = read_list(_paths.backup);
    _keep_backup = backup.how == Reading::repaired || backup.how == Reading::unreadable;
    if (backup.list) {
        return as_list(std::move(*backup.list));
    }
    return {};
}

bool NotesFile::keep_what_is_owed(bool& renew_backup) {
    if (stat_of(_paths.notes).exists) {
        if (!still_the_same(_known, _paths.notes)) {
            // Put there by another program (an editor, a sync tool) since the last read or
            // save: kept whole, and never made the backup, whatever it holds.
            if (!keep_aside(_paths.notes, "changed")) {
                return false;
            }
            _known = read_list(_paths.notes).print;
            _known_list = false;
            _keep_notes = false;
        } else if (_keep_notes) {
            if (!keep_aside(_paths.notes, "unreadable")) {
                return false;
            }
            _keep_notes = false;
        }
    }
    renew_backup = _known_list;
    if (renew_backup && _keep_backup && stat_of(_paths.notes).exists) {
        if (stat_of(_paths.backup).exists && !keep_aside(_paths.backup, "unreadable")) {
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
    FileFingerprint written;
    if (!persist_notes(notes, _paths, durable, renew_backup, &written)) {
        return false;
    }
    _known = written;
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
    if (record_id(entry) == 0) {
        return false;
    }
    for (const auto& [key, value] : entry.items()) {
        if (key == "text" || key == "mode" || key == "style" || key == "color") {
            if (!value.is_string()) {
                return false;
            }
        } else if (key == "pinned") {
            if (!value.is_boolean()) {
                return false;
            }
        } else if (key == "x" || key == "y" || key == "w" || key == "h") {
            // Any number: the window rounds it and keeps to the screens.
            if (!value.is_number()) {
                return false;
            }
        } else if (key == "todos") {
            if (!todos_are_well_formed(value)) {
                return false;
            }
        }
    }
    return true;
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
