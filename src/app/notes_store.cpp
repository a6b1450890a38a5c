#include "app/notes_store.h"

#include "app/stored_text.h"
#include "platform/durable_file.h"
#include "platform/folder_sync.h"

#include <algorithm>
#include <climits>
#include <cstdint>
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

NoteList load_notes(const NotePaths& paths, bool* notes_file_good) {
    if (notes_file_good)
        *notes_file_good = false;
    for (const auto* path : {&paths.notes, &paths.backup}) {
        std::optional<Json> value = read_stored_file(*path);
        if (!value || !value->is_array()) {
            continue;
        }
        if (notes_file_good)
            *notes_file_good = path == &paths.notes;
        NoteList notes;
        for (Json& entry : value->get_ref<Json::array_t&>()) {
            notes.push_back(std::move(entry));
        }
        return notes;
    }
    return {};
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

bool persist_notes(const NoteList& notes, const NotePaths& paths, bool durable, bool renew_backup) {
    // One buffer for every save: a fresh half megabyte each time costs more in page faults
    // than writing the text into it.
    thread_local std::string text;
    text.clear();
    append_stored_text(text, notes);
    return replace_durably(text, paths.tmp, paths.notes, durable, [&] {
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

} // namespace pindrel
