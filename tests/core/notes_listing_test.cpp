/*
 * Checks how list_notes turns note records into the rows of a searchable list. The tests build
 * Json records, point ListSource entries at them with an open flag, and compare the resulting
 * rows. An empty query puts open notes before closed ones, while a query with text ranks by where
 * the match lies. Sources hold pointers, so the records must stay in place while they are used.
 */
#include "core/search/notes_listing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace pindrel;

namespace {

// All records share id 1, so no expected order can come from the id. Without a change time the key
// is absent, not null.
Json note(const std::string& text, const char* changed = nullptr) {
    Json r{{"id", 1}, {"text", text}, {"mode", "note"}, {"todos", Json::array()}};
    if (changed)
        r["changed"] = changed;
    return r;
}

std::vector<std::string> titles(const std::vector<ListRow>& rows) {
    std::vector<std::string> out;
    for (const ListRow& r : rows)
        out.push_back(r.title);
    return out;
}

// Spans are byte offsets, ascending and not overlapping: {9, 13} in "Shopping list" gives
// "Shopping [list]". A span that began before the previous one's end would make m.begin - at wrap
// around.
std::string marked(const std::string& s, const std::vector<TextMatch::Span>& marks) {
    std::string out;
    std::size_t at = 0;
    for (const TextMatch::Span& m : marks) {
        out += s.substr(at, m.begin - at) + "[" + s.substr(m.begin, m.end - m.begin) + "]";
        at = m.end;
    }
    return out + s.substr(at);
}

TEST(NotesListing, OpenFirstThenClosedEachNewestChangeFirst) {
    const std::vector<Json> records{
        note("open old", "2027-01-01T10:00:00+08:00"),
        note("closed new", "2027-01-04T10:00:00+08:00"),
        note("open never"),
        note("open new", "2027-01-03T05:00:00Z"), // 13:00 at +08:00
        note("closed old", "2026-12-01T10:00:00+08:00"),
        note("open newer", "2027-01-03T12:00:00+08:00"),
    };
    const std::vector<ListSource> sources{{&records[0], true},  {&records[1], false},
                                          {&records[2], true},  {&records[3], true},
                                          {&records[4], false}, {&records[5], true}};
    // Times compare as instants, not as text: 05:00Z is 13:00 at +08:00, so "open new" comes
    // before "open newer" at 12:00.
    const std::vector<ListRow> rows = list_notes(sources, NoteQuery(""));
    EXPECT_EQ(titles(rows), (std::vector<std::string>{"open new", "open newer", "open old",
                                                      "open never", "closed new", "closed old"}));
    // The index refers to the sources passed in, not to the row's position: row 4 is "closed new",
    // which came in at 1.
    EXPECT_EQ(rows[4].source, 1u);
}

// The query is trimmed and ignores case. Being closed does not count here: "milk again" leads
// although it is closed.
TEST(NotesListing, AQueryKeepsTheMatchesBestFirstThenNewest) {
    const std::vector<Json> records{
        note("Lunch\nbuy milk", "2027-01-04T10:00:00+08:00"),
        note("Milk and bread", "2027-01-01T10:00:00+08:00"),
        note("nothing here", "2027-01-05T10:00:00+08:00"),
        note("milk again", "2027-01-03T10:00:00+08:00"),
    };
    const std::vector<ListSource> sources{
        {&records[0], true}, {&records[1], true}, {&records[2], true}, {&records[3], false}};
    // Matches in the first line first, newest first among them; then further down.
    EXPECT_EQ(titles(list_notes(sources, NoteQuery("  MILK "))),
              (std::vector<std::string>{"milk again", "Milk and bread", "Lunch"}));
    EXPECT_TRUE(list_notes(sources, NoteQuery("cheese")).empty());
}

TEST(NotesListing, RowsShowTheFirstLineOrTheListAndMarkTheMatch) {
    Json todo{{"text", ""},
              {"mode", "todo"},
              {"todos", Json::array({Json{{"text", "call Bank"}, {"done", true}},
                                     Json{{"text", "pay rent"}, {"done", false}},
                                     Json{{"text", "微信 reply"}, {"done", true}}})}};
    Json long_line = note("title\n一二三四五六七八九十 the word at the end");
    // text_match counts bytes from the start of the stored text, including blank lines and
    // indentation that the title drops: in "\n  Shopping list \nmilk" the word "list" starts at 1
    // + 2 + 9 = 12. A match in a to-do item has no place in the text and leaves it empty.
    const struct {
        Json record;
        const char* query;
        const char* title;  // with its marks in brackets
        const char* detail; // likewise
        std::optional<TextMatch::Span> text_match;
    } cases[] = {
        {note("\n  \n  Shopping list \nmilk"), "", "Shopping list", "", std::nullopt},
        {note("\n  Shopping list \nmilk"), "list", "Shopping [list]", "", TextMatch::Span{12, 16}},
        {note("Shopping\n  buy milk  "), "milk", "Shopping", "buy [milk]", TextMatch::Span{15, 19}},
        {note("   "), "", "（空白便条）", "", std::nullopt},
        {todo, "", "待办 · 2/3 项", "", std::nullopt},
        {todo, "bank", "待办 · 2/3 项", "call [Bank]", std::nullopt},
        {todo, "微信", "待办 · 2/3 项", "[微信] reply", std::nullopt},
        // A text note with no text that has items is named by them.
        {Json{{"text", ""}, {"todos", todo["todos"]}}, "rent", "待办 · 2/3 项", "pay [rent]",
         std::nullopt},
        // A match far into its line shows with the start of the line cut off.
        {long_line, "word", "title", "…the [word] at the end", TextMatch::Span{41, 45}},
        {note("五六七八九十一二三四\n甲"), "甲", "五六七八九十一二三四", "[甲]",
         TextMatch::Span{31, 34}},
    };
    for (const auto& c : cases) {
        const std::vector<ListRow> rows = list_notes({{&c.record, true}}, NoteQuery(c.query));
        ASSERT_EQ(rows.size(), 1u) << c.query;
        EXPECT_EQ(marked(rows[0].title, rows[0].title_marks), c.title) << c.query;
        EXPECT_EQ(marked(rows[0].detail, rows[0].detail_marks), c.detail) << c.query;
        EXPECT_EQ(rows[0].text_match.has_value(), c.text_match.has_value()) << c.query;
        // A failed EXPECT does not end the test, so both sides are checked before either optional
        // is read.
        if (rows[0].text_match && c.text_match) {
            EXPECT_EQ(rows[0].text_match->begin, c.text_match->begin) << c.query;
        }
    }
}

TEST(NotesListing, ARecordThatIsNoObjectIsLeftOut) {
    const std::vector<Json> records{Json::array(), note("kept")};
    EXPECT_EQ(titles(list_notes({{&records[0], true}, {&records[1], true}}, NoteQuery(""))),
              std::vector<std::string>{"kept"});
}

} // namespace
