#include "core/search/note_search.h"

#include "core/search/unicode_fold.h"

#include <algorithm>
#include <vector>

namespace pindrel {

namespace {

// Matching runs on every keystroke over every note: the folded text and its characters
// live in buffers kept per thread rather than allocated for each note.
struct Scratch {
    std::u32string folded;
    std::vector<FoldedChar> chars;
    // The character of each folded code point.
    std::vector<std::size_t> char_of;
};

Scratch& fold_into_scratch(std::string_view text) {
    thread_local Scratch s;
    fold_text(text, s.folded, s.chars);
    s.char_of.resize(s.folded.size());
    for (std::size_t i = 0; i < s.chars.size(); ++i)
        std::fill(s.char_of.begin() + static_cast<std::ptrdiff_t>(s.chars[i].fold_begin),
                  s.char_of.begin() + static_cast<std::ptrdiff_t>(s.chars[i].fold_end), i);
    return s;
}

bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The line of `text` that byte `at` lies on, counting from the first non-blank line.
std::size_t line_of(std::string_view text, std::size_t at) {
    std::size_t first = 0;
    while (first < at && blank(text[first]))
        ++first;
    return static_cast<std::size_t>(std::count(text.begin() + static_cast<std::ptrdiff_t>(first),
                                               text.begin() + static_cast<std::ptrdiff_t>(at),
                                               '\n'));
}

// Adds [begin, end) after the spans so far, joining it to the last one it overlaps:
// two matches inside one ligature mark that character once.
void add_span(TextMatch& m, std::size_t begin, std::size_t end) {
    if (!m.spans.empty() && begin < m.spans.back().end)
        m.spans.back().end = std::max(m.spans.back().end, end);
    else
        m.spans.push_back({begin, end});
}

std::optional<TextMatch> literal_match(std::u32string_view query, const Scratch& s,
                                       std::string_view text) {
    const std::u32string_view folded = s.folded;
    TextMatch m;
    for (auto at = folded.find(query); at != folded.npos;
         at = folded.find(query, at + query.size())) {
        const FoldedChar& first = s.chars[s.char_of[at]];
        const FoldedChar& last = s.chars[s.char_of[at + query.size() - 1]];
        add_span(m, first.byte_begin, last.byte_end);
    }
    if (m.spans.empty())
        return std::nullopt;
    m.line = line_of(text, m.spans.front().begin);
    return m;
}

std::optional<TextMatch> pinyin_match(const PinyinQuery& query, const Scratch& s,
                                      std::string_view text) {
    if (query.empty())
        return std::nullopt;
    const std::span<const FoldedChar> chars = s.chars;
    TextMatch m;
    m.kind = MatchKind::pinyin;
    for (std::size_t i = 0; i < chars.size();) {
        const std::size_t n = query.match_at(s.folded, chars.subspan(i));
        if (n == 0) {
            ++i;
            continue;
        }
        add_span(m, chars[i].byte_begin, chars[i + n - 1].byte_end);
        i += n;
    }
    if (m.spans.empty())
        return std::nullopt;
    m.line = line_of(text, m.spans.front().begin);
    return m;
}

} // namespace

int rank_of(const TextMatch& match) {
    return (match.kind == MatchKind::pinyin ? 2 : 0) + (match.line == 0 ? 0 : 1);
}

NoteQuery::NoteQuery(std::string_view typed) : _folded(folded(typed, invalid_in_query)) {
    // Trimmed once folded, so that a full-width space around the query counts as blank.
    const auto first = _folded.find_first_not_of(U" \t\r\n");
    _folded.erase(0, first);
    _folded.erase(_folded.find_last_not_of(U" \t\r\n") + 1);
    _pinyin = PinyinQuery(_folded);
}

std::optional<TextMatch> NoteQuery::match(std::string_view text) const {
    if (empty())
        return TextMatch{};
    const Scratch& s = fold_into_scratch(text);
    if (auto literal = literal_match(_folded, s, text))
        return literal;
    return pinyin_match(_pinyin, s, text);
}

} // namespace pindrel
