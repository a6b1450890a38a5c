// Any bytes as "notes.json": reading never crashes, a file that gives no list hands over
// to the backup, whatever was accepted is written back with the same values (or the values
// its repairs gave), no readable entry is dropped, and whenever the reading repaired or
// rejected something the first save keeps the original bytes aside.
#include "core/store/notes_store.h"
#include "core/store/stored_text.h"
#include "fuzz_scratch.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using namespace pindrel;
using pindrel::fuzz::check;

namespace {

const std::string BACKUP = "[\r\n  {\r\n    \"id\": 7\r\n  }\r\n]";

void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    check(out.good());
}

// The kept copies in the folder, each removed once read, so that every input starts alone.
std::vector<std::string> take_kept(const std::filesystem::path& dir) {
    std::vector<std::string> kept;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("notes.unreadable-") || name.starts_with("notes.changed-") ||
            name.starts_with("notes.backup.unreadable-")) {
            std::ifstream in(e.path(), std::ios::binary);
            kept.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            kept.back().insert(0, name.substr(0, name.find('-')) + ":");
        }
    }
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        if (e.path().filename().string().find('-') != std::string::npos) {
            std::filesystem::remove(e.path());
        }
    }
    return kept;
}

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Written text reads back as the same value, without a repair, and is written again as the
// same text.
void check_round_trip(const Json& value, const std::string& written) {
    bool repaired = true;
    const auto again = parse_stored_text(written, &repaired);
    check(again.has_value() && !repaired);
    check(*again == value);
    check(to_stored_text(*again) == written);
}

// The input as the text of a note, as an editor could hand it over: writing never fails,
// the file reads back whatever the bytes were, and only bytes that are no UTF-8 are lost
// (each as one replacement character).
void check_text_member(std::string_view bytes) {
    Json record = Json::object();
    record["id"] = 1;
    record["text"] = std::string(bytes);
    const std::string written = to_stored_text(record);
    const auto back = parse_stored_text(written);
    check(back.has_value() && back->is_object() && (*back)["text"].is_string());
    check(to_stored_text(*back) == written);
    const auto& text = (*back)["text"].get_ref<const std::string&>();
    if (text != bytes) {
        constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
        const auto count = [&](std::string_view s) {
            size_t n = 0;
            for (size_t at = s.find(REPLACEMENT); at != s.npos; at = s.find(REPLACEMENT, at + 1)) {
                ++n;
            }
            return n;
        };
        check(count(text) > count(bytes));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchFolder folder;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const NotePaths paths = NotePaths::in(folder.path());
    write_bytes(paths.notes, bytes);
    write_bytes(paths.backup, BACKUP);

    bool repaired = false;
    const auto parsed = parse_stored_text(bytes, &repaired);
    const bool list = parsed && parsed->is_array();
    NotesFile file(paths);
    NoteList notes = file.load();
    bool fresh_ids = false;
    if (list) {
        // Every entry, readable or not, in its place; one that differs is a note under a
        // fresh id, and nothing else of it changed.
        check(notes.size() == parsed->size());
        auto it = parsed->begin();
        for (const NoteRecord& record : notes) {
            const Json& read = *it++;
            if (record != read) {
                fresh_ids = true;
                check(record.is_object() && read.is_object() && record_is_openable(record));
                Json a = record;
                Json b = read;
                a.erase("id");
                b.erase("id");
                check(a == b);
            }
        }
        check(file.notes_reading() ==
              (repaired || fresh_ids ? Reading::repaired : Reading::faithful));
    } else {
        check(notes.size() == 1 && notes.front()["id"] == 7);
        check(file.notes_reading() == Reading::unreadable);
    }
    if (parsed) {
        check_round_trip(*parsed, to_stored_text(*parsed));
    }

    // What start-up asks of every entry, then a save of the list as it was loaded.
    for (const NoteRecord& record : notes) {
        if (record_is_openable(record)) {
            check(record_id(record) >= 1 && record_id(record) <= MAX_NOTE_ID);
        }
    }
    const auto to_open = records_to_open(notes);
    check(to_open.size() <= notes.size());
    // No note-like entry is left out.
    for (const NoteRecord& record : notes) {
        if (record_is_openable(record)) {
            check(std::find(to_open.begin(), to_open.end(), &record) != to_open.end());
        }
    }
    check(next_note_id(notes) >= 1);
    const std::string written = to_stored_text(notes);
    check(file.save(notes, false));
    check(read_bytes(paths.notes) == written);
    // The backup holds the notes the program restored from: the file that gave the list.
    check(read_bytes(paths.backup) == (list ? std::string(bytes) : BACKUP));
    // Bytes that writing back cannot give again are kept, whole.
    const std::vector<std::string> kept = take_kept(folder.path());
    if (!list || repaired || fresh_ids) {
        check(kept.size() == 1 && kept.front() == "notes.unreadable:" + std::string(bytes));
    } else {
        check(kept.empty());
    }
    const auto saved = parse_stored_text(written);
    check(saved.has_value() && saved->is_array() && saved->size() == notes.size());
    check_round_trip(*saved, written);

    check_text_member(bytes);
    return 0;
}
