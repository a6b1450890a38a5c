/*
 * Turns note records and a query into sorted list rows. Each record is flattened into one searched
 * string, with its own text first and the to-do items after it, and match spans are byte offsets
 * into that string. Since the text leads, an offset below the text's size means the same byte in
 * the note itself, which tells a match in the text from one in an item. Rows are gathered together
 * with their sort keys, sorted, and then moved out without the keys.
 */
#include "core/search/notes_listing.h"

#include "core/store/changed_time.h"
#include "core/store/note_mode.h"
#include "core/store/record_fields.h"

#include <algorithm>
#include <numeric>
#include <optional>

namespace pindrel {

namespace {

// A detail line whose match starts further in than this many characters is cut before it.
constexpr std::size_t DETAIL_LEAD = 8;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// UTF-8 bytes after the first of a character have the form 10xxxxxx, so counting the other bytes
// counts characters.
bool is_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

struct Line {
    std::size_t begin = 0, end = 0; // trimmed, bytes of the searched text
};

// The trimmed line of `text` that holds byte `at`.
Line line_at(const std::string& text, std::size_t at) {
    std::size_t begin = at;
    while (begin > 0 && text[begin - 1] != '\n')
        --begin;
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos)
        end = text.size();
    // Trimming moves the offsets instead of copying, so the line still compares directly with
    // match spans. A blank line ends with begin equal to end.
    while (begin < end && is_blank(text[begin]))
        ++begin;
    while (end > begin && is_blank(text[end - 1]))
        --end;
    return {begin, end};
}

// `limit` is the size of the note's own text, so a to-do item is never taken for the title.
std::optional<Line> first_nonblank_line(const std::string& text, std::size_t limit) {
    for (std::size_t at = 0; at < limit; ++at)
        if (!is_blank(text[at]))
            return line_at(text, at);
    return std::nullopt;
}

// The spans of `spans` within `line`, as ranges of the line from `from` on.
std::vector<TextMatch::Span> marks_in(const std::vector<TextMatch::Span>& spans, Line line,
                                      std::size_t from, std::size_t shift) {
    std::vector<TextMatch::Span> marks;
    for (const TextMatch::Span& s : spans) {
        // A span is clipped to the visible part, and one wholly outside it ends up with b >= e and
        // is dropped. `shift` makes room for a prefix: with `from` 12 and a 3-byte prefix, span
        // 14..16 becomes 5..7.
        const std::size_t b = std::max(s.begin, from), e = std::min(s.end, line.end);
        if (b < e)
            marks.push_back({b - from + shift, e - from + shift});
    }
    return marks;
}

// `done` may be null when just the total is wanted. It is left untouched when there is no list, so
// the caller sets it to 0 first. Elements that are not objects count in the total but not as done.
std::size_t todo_items(const NoteRecord& record, std::size_t* done) {
    const auto todos = record.find("todos");
    if (todos == record.end() || !todos->is_array())
        return 0;
    if (done)
        *done =
            static_cast<std::size_t>(std::count_if(todos->begin(), todos->end(), [](const Json& t) {
                return t.is_object() && record_bool(t, "done", false);
            }));
    return todos->size();
}

} // namespace

std::string searched_text(const NoteRecord& record) {
    std::string text = record_string(record, "text", "");
    const auto todos = record.find("todos");
    if (todos != record.end() && todos->is_array())
        for (const Json& todo : *todos)
            if (todo.is_object()) {
                text += '\n';
                std::string item = record_string(todo, "text", "");
                // A newline inside an item would split it over several lines and throw off the
                // line numbers that matches are ranked by. Swapping it for a space keeps the item
                // on one line and its byte length unchanged.
                std::replace(item.begin(), item.end(), '\n', ' ');
                text += item;
            }
    return text;
}

std::string todo_progress_label(const NoteRecord& record) {
    std::size_t done = 0;
    const std::size_t all = todo_items(record, &done);
    return "待办 · " + std::to_string(done) + "/" + std::to_string(all) + " 项";
}

std::vector<ListRow> list_notes(const std::vector<ListSource>& sources, const NoteQuery& query) {
    struct Found {
        ListRow row;
        int rank = 0;
        std::optional<long long> changed;
        bool open = false;
    };
    std::vector<Found> found;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const NoteRecord& record = *sources[i].record;
        if (!record.is_object())
            continue;
        const std::string text = searched_text(record);
        const std::optional<TextMatch> match = query.match(text);
        if (!match)
            continue;
        const std::size_t text_end = record_string(record, "text", "").size();
        Found f;
        f.open = sources[i].open;
        f.changed = changed_instant(record);
        f.rank = rank_of(*match);
        ListRow& row = f.row;
        // Records can be skipped, so a row's place in the result does not tell its source; the
        // index is kept here.
        row.source = i;

        // A note in to-do mode gets its progress label as title even if it has text, so a match in
        // that text then shows in the detail line.
        const std::optional<Line> first =
            mode_of(record) == NoteMode::todo ? std::nullopt : first_nonblank_line(text, text_end);
        if (first) {
            row.title = text.substr(first->begin, first->end - first->begin);
            row.title_marks = marks_in(match->spans, *first, first->begin, 0);
        } else if (todo_items(record, nullptr) > 0 || mode_of(record) == NoteMode::todo) {
            row.title = todo_progress_label(record);
        } else {
            row.title = "（空白便条）";
        }
        if (!match->spans.empty()) {
            const TextMatch::Span lead = match->spans.front();
            // A match that ends past the text lies at least partly in an item, and the opened note
            // has nothing to select for it.
            if (lead.end <= text_end)
                row.text_match = lead;
            const Line line = line_at(text, lead.begin);
            // A match on the title line is already marked there. Two lines are the same when their
            // trimmed starts are equal.
            if (!first || line.begin != first->begin) {
                // Cut before the match, at a character's start, when it would lie far in.
                std::size_t from = line.begin;
                std::string prefix;
                // Counted in characters, not bytes, so that Chinese text is cut at the same
                // visible distance as Latin text.
                std::size_t chars = 0;
                for (std::size_t at = lead.begin; at > line.begin; --at)
                    if (!is_continuation(text[at - 1]))
                        ++chars;
                if (chars > DETAIL_LEAD) {
                    std::size_t keep = 0;
                    from = lead.begin;
                    // Steps back until the first byte of the fourth character before the match, so
                    // the cut never splits a character. With 20 characters ahead of the match, 16
                    // are left out; with 8 or fewer the line stays whole.
                    while (from > line.begin && keep < DETAIL_LEAD / 2) {
                        --from;
                        if (!is_continuation(text[from]))
                            ++keep;
                    }
                    prefix = "…";
                }
                row.detail = prefix + text.substr(from, line.end - from);
                // The marks move by the prefix's size in bytes, since "…" takes more than one.
                row.detail_marks = marks_in(match->spans, line, from, prefix.size());
            }
        }
        found.push_back(std::move(f));
    }
    const bool ranked = !query.empty();
    // The sort has to be stable: notes equal in every key keep the order of `sources`.
    std::stable_sort(found.begin(), found.end(), [ranked](const Found& a, const Found& b) {
        if (ranked && a.rank != b.rank)
            return a.rank < b.rank;
        if (!ranked && a.open != b.open)
            return a.open;
        if (a.changed != b.changed)
            return a.changed > b.changed; // none is older than any time
        // Only decides with a query; without one, `open` is already equal here.
        return a.open && !b.open;
    });
    std::vector<ListRow> rows;
    rows.reserve(found.size());
    for (Found& f : found)
        rows.push_back(std::move(f.row));
    return rows;
}

} // namespace pindrel
