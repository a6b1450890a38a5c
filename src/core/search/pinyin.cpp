/*
 * Matches typed pinyin by following every way of splitting the query at once. The constructor
 * strips the query down to what can be compared, and match_at then walks the characters with a bit
 * set of the query positions reached so far. The FoldedChar entries index into `folded`, so both
 * must come from the same fold_text call.
 */
#include "core/search/pinyin.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace pindrel {

namespace {

// Query positions reached so far, one bit each.
using Positions = std::uint64_t;
// A query of m code points needs bits 0 to m, so 63 is the most that 64 bits can track.
constexpr std::size_t max_query = 63;

bool latin_letter(char32_t c) {
    return c >= 'a' && c <= 'z';
}

bool blank(char32_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\'' || c == U'\u2019' ||
           c == U'\u3000';
}

// ü is written v; people type v or u for it.
bool same_letter(char reading, char32_t typed) {
    return static_cast<char32_t>(reading) == typed || (reading == 'v' && typed == 'u');
}

} // namespace

PinyinQuery::PinyinQuery(std::u32string_view folded_query) {
    for (const char32_t c : folded_query) {
        // Folding splits ü into u and a combining diaeresis, which are joined again here.
        if (c == U'\u0308' && !_query.empty() && _query.back() == 'u')
            _query.back() = 'v'; // ü, as the readings write it
        else if (!blank(c))
            _query += c;
    }
    if (_query.size() > max_query || std::none_of(_query.begin(), _query.end(), latin_letter))
        _query.clear();
}

std::size_t PinyinQuery::match_at(std::u32string_view folded,
                                  std::span<const FoldedChar> chars) const {
    if (empty())
        return 0;
    const std::size_t m = _query.size();
    const std::u32string_view query = _query;
    Positions reached = 1; // at query position 0
    for (std::size_t k = 0; k < chars.size() && reached != 0; ++k) {
        const FoldedChar& c = chars[k];
        const std::u32string_view self = folded.substr(c.fold_begin, c.fold_end - c.fold_begin);
        Positions next = 0;
        // Takes the set bits from the lowest up; `left & (left - 1)` clears the one just handled.
        for (Positions left = reached; left != 0; left &= left - 1) {
            const auto j = static_cast<std::size_t>(std::countr_zero(left));
            if (!self.empty() && query.substr(j, self.size()) == self)
                next |= Positions{1} << (j + self.size());
            // j is below m here, because the bit for m is masked off before the next round.
            if (!latin_letter(query[j]))
                continue;
            for (std::size_t r = 0; r < c.readings.size(); ++r) {
                const std::string_view reading = c.readings[r];
                std::size_t n = 0;
                while (n < reading.size() && j + n < m && same_letter(reading[n], query[j + n])) {
                    ++n;
                    // Every prefix length is kept, not just the longest. For "xian" over 西安, "xi"
                    // sets bits 1 and 2, then "an" from 2 reaches 4, the end, and the result is 2.
                    next |= Positions{1} << (j + n);
                }
            }
        }
        // Reaching the end of the query ends the run; nothing goes past it.
        if (next >> m & 1)
            return k + 1;
        reached = next & ~(Positions{1} << m);
    }
    return 0;
}

} // namespace pindrel
