/*
 * Carries a list of notes through a file of its own when the usual place cannot take it. Writing
 * tries folder after folder and stops at the first success; reading gathers the files back by
 * their name pattern and sorts them by the stamp in it. A caller then merges each list into the
 * live notes and only afterwards retires its file, since a retired name no longer matches the
 * pattern and is not read again.
 */
#include "core/store/rescue_file.h"

#include "core/os/durable_file.h"
#include "core/os/folder_sync.h"
#include "core/os/private_folder.h"
#include "core/store/set_aside.h"
#include "core/store/stored_text.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

namespace pindrel {

namespace {

constexpr std::string_view PREFIX = "notes.rescued-";
constexpr std::string_view SUFFIX = ".json";
constexpr std::string_view RETIRED_PREFIX = "notes.restored-";

// Gives up on this folder at the first real write failure, so that write_rescue can go on to the
// next one; only a name already taken leads to another try here.
std::optional<std::filesystem::path> write_into(const std::filesystem::path& folder,
                                                const std::string& text, std::time_t when) {
    if (!platform::make_private_folder(folder))
        return std::nullopt;
    std::string name(PREFIX);
    name.append(local_stamp(when));
    const std::size_t plain = name.size();
    // A bound keeps a folder full of such names from looping for ever.
    constexpr int MAX_TRIES = 1000;
    for (int n = 1; n <= MAX_TRIES; ++n) {
        // Cuts off the number and suffix of the try before: "notes.rescued-20261221-043100.json"
        // is followed by "notes.rescued-20261221-043100-2.json".
        name.resize(plain);
        if (n > 1)
            name.append("-").append(std::to_string(n));
        name.append(SUFFIX);
        const std::filesystem::path file = folder / name;
        switch (platform::write_new_file(file, text, true)) {
        case platform::NewFile::written:
            platform::sync_folder(folder);
            return file;
        case platform::NewFile::exists:
            continue;
        case platform::NewFile::failed:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The strict size check asks for at least one character between prefix and suffix, which also
// keeps the substr calls in read_rescues within the name.
bool is_rescue_name(const std::string& name) {
    return name.size() > PREFIX.size() + SUFFIX.size() && name.starts_with(PREFIX) &&
           name.ends_with(SUFFIX);
}

} // namespace

std::optional<std::filesystem::path> write_rescue(const NoteList& notes,
                                                  const std::vector<std::filesystem::path>& folders,
                                                  std::time_t when) {
    const std::string text = to_stored_text(notes);
    for (const std::filesystem::path& folder : folders)
        if (auto file = write_into(folder, text, when))
            return file;
    return std::nullopt;
}

std::vector<RescuedNotes> read_rescues(const std::vector<std::filesystem::path>& folders) {
    std::vector<RescuedNotes> found;
    for (const std::filesystem::path& folder : folders) {
        std::error_code ec;
        // A folder that is missing or cannot be opened sets `ec` and is skipped; an error midway
        // ends that folder but keeps what was found.
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            if (!is_rescue_name(it->path().filename().string()))
                continue;
            std::optional<Json> list = read_stored_file(it->path());
            if (!list || !list->is_array())
                continue;
            NoteList notes(std::make_move_iterator(list->begin()),
                           std::make_move_iterator(list->end()));
            found.push_back({it->path(), std::move(notes)});
        }
    }
    // The stamp in the name sorts by time; the same second's numbered names after it.
    const auto key = [](const RescuedNotes& r) {
        const std::string name = r.file.filename().string();
        const std::string stem = name.substr(0, name.size() - SUFFIX.size());
        // The stamp takes 15 characters, 8 + 1 + 6. A rest of "-10" gives the number 10, compared
        // as a number so that it sorts after "-9"; no rest counts as 1.
        const std::string stamp = stem.substr(PREFIX.size(), 15);
        const std::string rest = stem.substr(PREFIX.size() + stamp.size());
        return std::pair(stamp, rest.empty() ? 1 : std::atoi(rest.c_str() + 1));
    };
    std::stable_sort(found.begin(), found.end(),
                     [&](const RescuedNotes& a, const RescuedNotes& b) { return key(a) < key(b); });
    return found;
}

std::optional<std::filesystem::path> retire_rescue(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    if (!is_rescue_name(name))
        return std::nullopt;
    std::string retired_name(RETIRED_PREFIX);
    retired_name.append(name, PREFIX.size());
    const std::filesystem::path retired = file.parent_path() / retired_name;
    std::error_code ec;
    // Checked first because a rename may silently replace an existing file; when the check itself
    // fails, nothing is renamed.
    if (std::filesystem::exists(retired, ec) || ec)
        return std::nullopt; // never over another file
    std::filesystem::rename(file, retired, ec);
    if (ec)
        return std::nullopt;
    platform::sync_folder(file.parent_path());
    return retired;
}

std::size_t merge_rescued(NoteList& notes, const NoteList& rescued) {
    std::size_t changed = 0;
    for (const NoteRecord& entry : rescued) {
        const long long id = record_id(entry);
        const auto same = std::find_if(notes.begin(), notes.end(), [&](const NoteRecord& r) {
            // An id of 0 identifies nothing, so such an entry is matched by its whole content. The
            // search also covers entries added earlier in this loop, so of two rescued entries
            // sharing an id the later one wins.
            return id != 0 ? record_id(r) == id : r == entry;
        });
        if (same == notes.end()) {
            notes.push_back(entry);
            ++changed;
        } else if (*same != entry) {
            *same = entry;
            ++changed;
        }
    }
    return changed;
}

} // namespace pindrel
