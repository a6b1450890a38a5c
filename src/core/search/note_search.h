#pragma once
// Finding notes by what they hold: a query matched against a note's text and to-do items,
// case-insensitively, with full-width and half-width forms alike, 简体 and 繁體 alike, and
// Chinese text also by its pinyin, full or by initials, over every reading of a character.
#include "core/search/pinyin.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pindrel {

// How a note matched: literal matches rank before pinyin ones, and matches in the first
// line before those further down.
enum class MatchKind { literal, pinyin };

struct TextMatch {
    MatchKind kind = MatchKind::literal;
    // The line of the text the first match lies on, 0 for the first non-blank line.
    std::size_t line = 0;
    // The matched characters of the whole text as byte ranges [begin, end) of its UTF-8,
    // in order; the first is the match to select when the note is opened.
    struct Span {
        std::size_t begin = 0, end = 0;
    };
    std::vector<Span> spans;
};

// Lower is better: by kind, then by line.
int rank_of(const TextMatch& match);

class NoteQuery {
public:
    // The query as typed; blanks around it do not count. An empty query matches every text.
    explicit NoteQuery(std::string_view typed);

    bool empty() const { return _folded.empty(); }
    // The best match of the query in `text` (UTF-8), or none.
    std::optional<TextMatch> match(std::string_view text) const;

private:
    std::u32string _folded;
    PinyinQuery _pinyin{std::u32string_view{}};
};

} // namespace pindrel
