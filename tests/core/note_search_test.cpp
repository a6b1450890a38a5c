#include "core/search/note_search.h"
#include "core/search/unicode_fold.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace pindrel;

namespace {

// The marked parts of `text`, as the notes list would show them.
std::vector<std::string> marked(const std::string& text, const TextMatch& m) {
    std::vector<std::string> out;
    for (const auto& span : m.spans)
        out.push_back(text.substr(span.begin, span.end - span.begin));
    return out;
}

struct Case {
    std::string text, query;
    // Empty when the query must not match.
    std::vector<std::string> marked;
    MatchKind kind = MatchKind::literal;
};

constexpr auto pinyin = MatchKind::pinyin;

const Case cases[] = {
    {"Buy milk", "milk", {"milk"}},
    {"Buy milk", "bread", {}},
    // Case: Latin, Greek (final sigma, accented capitals), Cyrillic.
    {"HELLO World", "hello", {"HELLO"}},
    {"ΟΔΟΣ ΣΟΦΊΑΣ", "σοφίας", {"ΣΟΦΊΑΣ"}},
    {"ΟΔΟΣ", "οδος", {"ΟΔΟΣ"}},
    {"Привет мир", "ПРИВЕТ", {"Привет"}},
    {"Straße", "STRASSE", {}}, // simple folding only: ß stays one letter
    // Widths, ligatures and composed forms meet their plain ones.
    {"ＡＢＣ公司", "abc", {"ＡＢＣ"}},
    {"abc公司", "ＡＢＣ", {"abc"}},
    {"ｶﾀｶﾅ", "カタカナ", {"ｶﾀｶﾅ"}},
    {"ﬁle", "file", {"ﬁle"}},
    {"ﬁle", "fi", {"ﬁ"}},
    {"file", "ﬁle", {"file"}},
    {"ﬀ", "f", {"ﬀ"}}, // two matches in one character mark it once
    {"Cafe\xcc\x81", "café", {"Cafe\xcc\x81"}},
    {"한국", "한", {"한"}},
    // 简体 and 繁體 alike.
    {"去銀行取錢", "银行", {"銀行"}},
    {"去银行取钱", "銀行", {"银行"}},
    {"身體健康", "体", {"體"}},
    // Full pinyin and initials, over every reading: 行 is hang and xing.
    {"去银行取钱", "yinhang", {"银行"}, pinyin},
    {"去银行取钱", "yinxing", {"银行"}, pinyin},
    {"去银行取钱", "yh", {"银行"}, pinyin},
    {"去银行取钱", "yx", {"银行"}, pinyin},
    {"去银行取钱", "YinHang", {"银行"}, pinyin},
    {"去银行取钱", "yin hang", {"银行"}, pinyin},
    {"去银行取钱", "yin'hang", {"银行"}, pinyin},
    {"去銀行取錢", "yinhang", {"銀行"}, pinyin},
    {"去银行取钱", "yinhangx", {}},
    // As typed: a syllable may be cut short, and initials mix with whole syllables.
    {"打开微信", "wx", {"微信"}, pinyin},
    {"打开微信", "weix", {"微信"}, pinyin},
    {"打开微信", "wxin", {"微信"}, pinyin},
    {"打开微信", "weixi", {"微信"}, pinyin},
    {"打开微信", "weixin", {"微信"}, pinyin},
    {"打开微信", "weixing", {}},
    {"打开微信", "dkwx", {"打开微信"}, pinyin},
    {"微信和威信", "wx", {"微信", "威信"}, pinyin},
    // ü is typed v or u.
    {"绿色的", "lvse", {"绿色"}, pinyin},
    {"绿色的", "lü", {"绿"}, pinyin},
    {"嗯，好", "ng", {"嗯"}, pinyin},
    // Chinese and Latin mixed, in the text and in the query.
    {"打开QQ群", "qqqun", {"QQ群"}, pinyin},
    {"打开QQ群", "qq群", {"QQ群"}},
    {"打开微信", "微x", {"微信"}, pinyin},
    {"买 iPhone 手机", "iphonesj", {}}, // a blank in the text ends a run
    {"买iPhone手机", "iphonesj", {"iPhone手机"}, pinyin},
    // A literal match wins over a pinyin one in the same text.
    {"wx 打开微信", "wx", {"wx"}},
    // Broken UTF-8 matches nothing and hides nothing around it.
    {"ab\xff\xfe"
     "cd",
     "abcd",
     {}},
    {"ab\xff"
     "cd",
     "cd",
     {"cd"}},
    {"ab\xff"
     "cd",
     "\xff",
     {}},
    {"\xe9\x93\xb6\xe8\xa1", "yin", {"银"}, pinyin}, // 银 and 行 cut short
    {"\xe9\x93\xb6\xe8\xa1", "yx", {}},
    {"\xc0\xaf\xed\xa0\x80", "/", {}}, // overlong, surrogate
};

TEST(NoteSearch, MatchesAndMarks) {
    for (const Case& c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\", query \"" + c.query + "\"");
        const auto m = NoteQuery(c.query).match(c.text);
        if (c.marked.empty()) {
            EXPECT_FALSE(m.has_value());
            continue;
        }
        ASSERT_TRUE(m.has_value());
        EXPECT_EQ(m->kind, c.kind);
        EXPECT_EQ(marked(c.text, *m), c.marked);
    }
}

TEST(NoteSearch, SpansAreByteRangesOfTheText) {
    const auto wide = NoteQuery("bc").match("x ＡＢＣ");
    ASSERT_TRUE(wide.has_value());
    ASSERT_EQ(wide->spans.size(), 1u);
    EXPECT_EQ(wide->spans[0].begin, 5u);
    EXPECT_EQ(wide->spans[0].end, 11u);

    const auto chinese = NoteQuery("wx").match("打开微信 and 威信");
    ASSERT_TRUE(chinese.has_value());
    ASSERT_EQ(chinese->spans.size(), 2u);
    EXPECT_EQ(chinese->spans[0].begin, 6u);
    EXPECT_EQ(chinese->spans[0].end, 12u);
    EXPECT_EQ(chinese->spans[1].begin, 17u);
    EXPECT_EQ(chinese->spans[1].end, 23u);
}

TEST(NoteSearch, EmptyQueryMatchesEveryText) {
    for (const char* typed : {"", "  \t", "\xe3\x80\x80"}) { // the last a full-width space
        const NoteQuery query(typed);
        EXPECT_TRUE(query.empty()) << typed;
        for (const char* text : {"", "anything", "\xff"}) {
            const auto m = query.match(text);
            ASSERT_TRUE(m.has_value());
            EXPECT_TRUE(m->spans.empty());
        }
    }
    EXPECT_FALSE(NoteQuery(" x ").empty());
}

TEST(NoteSearch, LiteralBeforePinyinAndFirstLineBeforeLater) {
    const std::vector<std::string> texts = {
        "便条\n打开微信",  // pinyin, later line
        "打开微信\n其他",  // pinyin, first line
        "notes\nwx id",    // literal, later line
        "\n\n  wx id\nok", // literal, first non-blank line
        "nothing here",
    };
    const NoteQuery query("wx");
    std::vector<std::pair<int, std::string>> found;
    for (const auto& text : texts) {
        if (const auto m = query.match(text))
            found.emplace_back(rank_of(*m), text);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].second, texts[3]);
    EXPECT_EQ(found[1].second, texts[2]);
    EXPECT_EQ(found[2].second, texts[1]);
    EXPECT_EQ(found[3].second, texts[0]);
    EXPECT_EQ(query.match(texts[0])->line, 1u);
    EXPECT_EQ(query.match(texts[3])->line, 0u);
}

// A reading as the table keeps it: toneless, ü as v.
std::string toneless(const std::string& reading) {
    std::string out;
    for (const char32_t c : folded(reading)) {
        if (c == U'\u0308')
            out.back() = 'v';
        else if (c >= 'a' && c <= 'z')
            out += static_cast<char>(c);
    }
    return out;
}

TEST(NoteSearch, TableHoldsTheReadingsOfUnihan) {
    std::ifstream file(pindrel::testing::test_data("unihan_readings_sample.txt"));
    ASSERT_TRUE(file.good());
    std::map<char32_t, std::vector<std::string>> sample;
    for (std::string line; std::getline(file, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string cp, field, item;
        fields >> cp >> field;
        auto& readings = sample[static_cast<char32_t>(std::stoul(cp.substr(2), nullptr, 16))];
        // "kMandarin xíng", or "kHanyuPinyin 20811.060:háng,xìng" and the like.
        while (fields >> item) {
            std::istringstream list(item.substr(item.find(':') + 1));
            for (std::string r; std::getline(list, r, ',');)
                readings.push_back(toneless(r));
        }
    }
    ASSERT_GT(sample.size(), 30u);
    for (const auto& [c, expected] : sample) {
        const Readings readings = readings_of(c);
        std::vector<std::string> got;
        for (std::size_t i = 0; i < readings.size(); ++i)
            got.emplace_back(readings[i]);
        for (const auto& r : expected) {
            EXPECT_NE(std::find(got.begin(), got.end(), r), got.end())
                << "U+" << std::hex << static_cast<unsigned>(c) << " lacks " << r;
        }
        EXPECT_EQ(got.size(), std::set<std::string>(expected.begin(), expected.end()).size());
    }
}

} // namespace
