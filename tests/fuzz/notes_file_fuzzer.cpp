// Any bytes as "notes.json": reading never crashes, a file that gives no list hands over
// to the backup, and whatever was accepted is written back with the same values.
#include "app/notes_store.h"
#include "app/stored_text.h"
#include "fuzz_scratch.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

using namespace pindrel;
using pindrel::fuzz::check;

namespace {

const std::string BACKUP = "[\r\n  {\r\n    \"id\": 7\r\n  }\r\n]";

void write_bytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    check(out.good());
}

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Written text reads back as the same value and is written again as the same text.
void check_round_trip(const Json& value, const std::string& written) {
    const auto again = parse_stored_text(written);
    check(again.has_value());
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

    const auto parsed = parse_stored_text(bytes);
    NoteList notes = load_notes(paths);
    if (parsed && parsed->is_array()) {
        check(notes.size() == parsed->size());
        auto it = parsed->begin();
        for (const NoteRecord& record : notes) {
            check(record == *it++);
        }
    } else {
        check(notes.size() == 1 && notes.front()["id"] == 7);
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
    check(next_note_id(notes) >= 1);
    const std::string written = to_stored_text(notes);
    check(persist_notes(notes, paths, false));
    check(read_bytes(paths.notes) == written);
    check(read_bytes(paths.backup) == bytes); // the previous file, byte for byte
    const auto saved = parse_stored_text(written);
    check(saved.has_value() && saved->is_array() && saved->size() == notes.size());
    check_round_trip(*saved, written);

    check_text_member(bytes);
    return 0;
}
