#pragma once
// Matching typed pinyin against Chinese text: each of a run of consecutive characters
// takes the start of one of its readings, so "yinhang", "yinxing", "yh" and "yinh" all
// find 银行, and "weix" finds 微信 as it is being typed. A character of the text may also
// match itself, so "微x" and "qq群" work, and Latin letters between Han characters too.
#include "core/search/unicode_fold.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace pindrel {

class PinyinQuery {
public:
    // `folded_query` as unicode_fold folds it; blanks and apostrophes are left out, as
    // people type them between syllables. A query without a Latin letter, or longer than
    // the matcher tracks, has no pinyin reading and matches nothing here.
    explicit PinyinQuery(std::u32string_view folded_query);

    bool empty() const { return _query.empty(); }
    // The number of characters, from chars.front() on, of the shortest run the whole
    // query matches; 0 when none does.
    std::size_t match_at(std::u32string_view folded, std::span<const FoldedChar> chars) const;

private:
    std::u32string _query;
};

} // namespace pindrel
