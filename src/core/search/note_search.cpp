#include "core/search/note_search.h"

#include <algorithm>
#include <cctype>

namespace pindrel {

namespace {

// Placeholder folding until the Unicode tables arrive: ASCII case only.
std::u32string fold(std::string_view s) {
    std::u32string out;
    for (const char c : s)
        out += static_cast<char32_t>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

int rank_of(const TextMatch& match) {
    return (match.kind == MatchKind::pinyin ? 2 : 0) + (match.line == 0 ? 0 : 1);
}

NoteQuery::NoteQuery(std::string_view typed) {
    const auto first = typed.find_first_not_of(" \t\r\n");
    const auto last = typed.find_last_not_of(" \t\r\n");
    if (first != typed.npos)
        _folded = fold(typed.substr(first, last - first + 1));
}

std::optional<TextMatch> NoteQuery::match(std::string_view text) const {
    if (empty())
        return TextMatch{};
    const std::u32string folded = fold(text);
    const auto at = folded.find(_folded);
    if (at == folded.npos)
        return std::nullopt;
    TextMatch m;
    m.spans.push_back({at, at + _folded.size()});
    const auto first_line_start = text.find_first_not_of(" \t\r\n");
    const std::string_view before = text.substr(0, at);
    m.line = static_cast<std::size_t>(
        std::count(before.begin() + std::min(before.size(),
                                             first_line_start == text.npos ? 0 : first_line_start),
                   before.end(), '\n'));
    return m;
}

} // namespace pindrel
