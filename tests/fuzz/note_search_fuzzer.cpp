// Any bytes as a query (up to the first line break) and a note's text (the rest): matching
// never crashes, and the marked spans lie in the text, in order, apart, and on whole
// characters, never on a broken byte.
#include "core/search/note_search.h"
#include "core/search/unicode_fold.h"
#include "fuzz_scratch.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

using namespace pindrel;
using pindrel::fuzz::check;

namespace {

// For each byte of `text`: 1 where a character begins, 2 where a broken byte stands alone,
// 0 inside a character; and 1 at the end.
std::vector<char> starts(std::string_view text) {
    std::vector<char> at(text.size() + 1, 0);
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t begin = pos;
        at[begin] = next_code_point(text, pos, invalid_in_text) == invalid_in_text ? 2 : 1;
    }
    at[text.size()] = 1;
    return at;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto cut = input.find('\n');
    const std::string_view typed = input.substr(0, cut);
    const std::string_view text = cut == input.npos ? std::string_view{} : input.substr(cut + 1);
    const NoteQuery query(typed);
    const auto m = query.match(text);
    if (query.empty()) {
        check(m.has_value() && m->spans.empty());
        return 0;
    }
    if (!m)
        return 0;
    check(!m->spans.empty());
    const std::vector<char> at = starts(text);
    std::size_t end = 0;
    for (const auto& span : m->spans) {
        check(span.begin >= end && span.begin < span.end && span.end <= text.size());
        check(at[span.begin] == 1 && at[span.end] != 0);
        for (std::size_t i = span.begin; i < span.end; ++i)
            check(at[i] != 2);
        end = span.end;
    }
    return 0;
}
