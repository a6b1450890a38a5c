#include "core/store/closed_notes.h"

#include "core/store/note_mode.h"
#include "core/store/notes_store.h"
#include "core/store/record_fields.h"
#include "core/store/set_aside.h"
#include "core/store/stored_text.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

namespace pindrel {

namespace {

constexpr const char* CLOSED_AT = "closed_at";
constexpr const char* NOTE = "note";

// An entry as the file holds it; nothing when it is no such wrapper.
std::optional<ClosedNote> entry_of(Json& wrapper) {
    if (!wrapper.is_object())
        return std::nullopt;
    const auto note = wrapper.find(NOTE);
    const auto at = wrapper.find(CLOSED_AT);
    if (note == wrapper.end() || !note->is_object() || at == wrapper.end() || !at->is_string())
        return std::nullopt;
    return ClosedNote{std::move(*note), at->get<std::string>()};
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The first `count` characters of UTF-8 text (stored text is checked UTF-8), and whether
// anything was left over.
std::pair<std::string, bool> first_chars(const std::string& text, std::size_t count) {
    std::size_t end = 0;
    for (std::size_t n = 0; n < count && end < text.size(); ++n) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return {text.substr(0, end), end < text.size()};
}

} // namespace

std::string first_line_label(const std::string& text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::size_t a = start, b = end;
        while (a < b && is_blank(text[a]))
            ++a;
        while (b > a && is_blank(text[b - 1]))
            --b;
        if (a < b) {
            auto [cut, more] = first_chars(text.substr(a, b - a), LABEL_CHARS);
            return more ? cut + "…" : cut;
        }
        start = end + 1;
    }
    return {};
}

namespace {

// Members a note's window fills in when it opens a record, so that an entry written in a
// run may hold them where the notes file, written before, does not.
bool filled_in_by_window(const std::string& key) {
    return key == "color" || key == "text";
}

// The record's text as its window shows it: none is empty.
const Json& shown_text(const NoteRecord& record) {
    static const Json none = "";
    const auto it = record.find("text");
    return it == record.end() ? none : *it;
}

// The members that are not the id and not filled in by a window.
std::size_t own_members(const NoteRecord& record) {
    std::size_t n = 0;
    for (auto it = record.begin(); it != record.end(); ++it)
        n += it.key() != "id" && !filled_in_by_window(it.key());
    return n;
}

bool same_note(const NoteRecord& entry, const NoteRecord& record) {
    // The text tells most notes apart at once; only a match is compared in full.
    if (shown_text(entry) != shown_text(record))
        return false;
    if (own_members(entry) != own_members(record))
        return false;
    for (auto it = entry.begin(); it != entry.end(); ++it) {
        if (it.key() == "id" || filled_in_by_window(it.key()))
            continue;
        const auto member = record.find(it.key());
        if (member == record.end() || *member != it.value())
            return false;
    }
    // A colour both hold must agree; one the notes file lacks was the window's default.
    const auto colour = entry.find("color");
    const auto other = record.find("color");
    return colour == entry.end() || other == record.end() || *colour == *other;
}

} // namespace

bool still_open(const ClosedNote& closed, const NoteList& open) {
    if (!closed.record.is_object())
        return false;
    return std::any_of(open.begin(), open.end(), [&](const NoteRecord& record) {
        return record.is_object() && same_note(closed.record, record);
    });
}

std::string todo_count_label(std::size_t items) {
    return "待办 · " + std::to_string(items) + " 项";
}

std::string closed_note_label(const NoteRecord& record) {
    if (std::string line = first_line_label(record_string(record, "text", "")); !line.empty())
        return line;
    const auto todos = record.find("todos");
    const std::size_t items = todos != record.end() && todos->is_array() ? todos->size() : 0;
    // Named as the note showed it: a stored mode the note reads as its list counts too.
    if (items > 0 || mode_of(record) == NoteMode::todo)
        return todo_count_label(items);
    return "（空白便条）";
}

ClosedNotes::ClosedNotes(const std::filesystem::path& data_dir)
    : _path(data_dir / "notes.closed.json"), _tmp(data_dir / "notes.closed.json.tmp") {}

const std::deque<ClosedNote>& ClosedNotes::entries() {
    _load();
    return _entries;
}

void ClosedNotes::_load() {
    if (_loaded)
        return;
    _loaded = true;
    std::error_code ec;
    const bool exists = std::filesystem::exists(_path, ec);
    if (!exists && !ec)
        return; // nothing closed yet
    Reading how = Reading::missing;
    std::optional<Json> file = read_stored_file(_path, &how);
    // Read with repairs, the next write could not give its bytes back: they are set aside first.
    if (how == Reading::repaired)
        _set_aside_pending = true;
    if (!file || !file->is_array()) {
        _set_aside_pending = true;
        return;
    }
    for (Json& wrapper : file->get_ref<Json::array_t&>()) {
        if (std::optional<ClosedNote> entry = entry_of(wrapper))
            _entries.push_back(std::move(*entry));
        else
            _set_aside_pending = true; // the next write would drop it
    }
    if (_entries.size() > KEPT)
        _entries.resize(KEPT);
}

bool ClosedNotes::add(NoteRecord record, std::string closed_at) {
    _load();
    // The entry that falls off the end comes back when the write fails.
    std::optional<ClosedNote> dropped;
    if (_entries.size() >= KEPT) {
        dropped = std::move(_entries[KEPT - 1]);
        _entries.resize(KEPT - 1);
    }
    _entries.push_front(ClosedNote{std::move(record), std::move(closed_at)});
    if (_write())
        return true;
    _entries.pop_front();
    if (dropped)
        _entries.push_back(std::move(*dropped));
    return false;
}

std::size_t ClosedNotes::forget_open(const NoteList& open) {
    _load();
    const std::size_t before = _entries.size();
    std::erase_if(_entries, [&](const ClosedNote& entry) { return still_open(entry, open); });
    const std::size_t gone = before - _entries.size();
    if (gone > 0)
        _write();
    return gone;
}

bool ClosedNotes::remove(std::size_t index) {
    _load();
    if (index >= _entries.size())
        return false;
    _entries.erase(_entries.begin() + static_cast<std::ptrdiff_t>(index));
    return _write();
}

bool ClosedNotes::_write() {
    if (_set_aside_pending) {
        // A file that cannot even be copied is left alone; nothing is written over it.
        if (!set_aside_if_present(_path, "unreadable"))
            return false;
        _set_aside_pending = false;
    }
    Json list = Json::array();
    for (const ClosedNote& entry : _entries) {
        Json wrapper = Json::object();
        wrapper[CLOSED_AT] = entry.closed_at;
        wrapper[NOTE] = entry.record;
        list.push_back(std::move(wrapper));
    }
    return replace_durably(to_stored_text(list), _tmp, _path, true);
}

} // namespace pindrel
