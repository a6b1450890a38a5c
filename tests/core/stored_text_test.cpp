/*
 * Pins down the text form of stored JSON from both sides: to_stored_text must give exact bytes,
 * and parse_stored_text must read them back. Written text has CR LF breaks, two spaces of indent
 * per level and no final break. The reader also takes damaged text, mends it and says so through
 * its `repaired` flag, while text it cannot hold gives an empty optional. Most checks join the two
 * functions, writing out what was parsed and comparing the bytes, so a change to the layout shows
 * up in the parser's tests as well. Nesting is bounded when reading but not when writing.
 */
#include "core/store/stored_text.h"
#include "records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace pindrel;
using namespace std::string_literals;

namespace {

using pindrel::testing::first_start_record;

// Depth 3 gives "[[[]]]": well-formed text, so a refusal can only come from its depth.
std::string nested_arrays(size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

} // namespace

TEST(StoredText, FirstStartFileIsFifteenCrLfLines) {
    const std::string text = to_stored_text(Json::array({first_start_record()}));
    EXPECT_EQ(text, "[\r\n"
                    "  {\r\n"
                    "    \"id\": 1,\r\n"
                    "    \"text\": \"\",\r\n"
                    "    \"todos\": [],\r\n"
                    "    \"mode\": \"note\",\r\n"
                    "    \"style\": \"skeuo\",\r\n"
                    "    \"color\": \"yellow\",\r\n"
                    "    \"pinned\": true,\r\n"
                    "    \"x\": 170,\r\n"
                    "    \"y\": 156,\r\n"
                    "    \"w\": 340,\r\n"
                    "    \"h\": 380\r\n"
                    "  }\r\n"
                    "]");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 14); // 15 lines, no final break
}

TEST(StoredText, ListIsWrittenAsTheArrayOfItsValues) {
    // Mixes a record, a bare string, an empty object and a nested array, since the list may hold
    // values that are not records.
    const std::list<Json> notes{first_start_record(), Json("x"), Json::object(),
                                Json::array({Json::array()})};
    // The list form must match, byte for byte, an array built from the same values.
    EXPECT_EQ(to_stored_text(notes),
              to_stored_text(Json(Json::array_t(notes.begin(), notes.end()))));
    // Literal texts for no element and for one; the comparison above would still pass if both
    // forms changed alike.
    EXPECT_EQ(to_stored_text(std::list<Json>{}), "[]");
    EXPECT_EQ(to_stored_text(std::list<Json>{Json(1)}), "[\r\n  1\r\n]");
}

TEST(StoredText, WritesNestedAndEmptyContainersAndScalars) {
    // 18446744073709551615 is 2^64 - 1, which fits only an unsigned 64-bit integer; going through
    // a signed integer or a double would change its digits.
    const Json v = Json::parse(R"({"a": {}, "b": [[], [1, {"c": null}]], "d": -5, "e": 1.5,
                                   "f": false, "g": 18446744073709551615})");
    EXPECT_EQ(to_stored_text(v), "{\r\n"
                                 "  \"a\": {},\r\n"
                                 "  \"b\": [\r\n"
                                 "    [],\r\n"
                                 "    [\r\n"
                                 "      1,\r\n"
                                 "      {\r\n"
                                 "        \"c\": null\r\n"
                                 "      }\r\n"
                                 "    ]\r\n"
                                 "  ],\r\n"
                                 "  \"d\": -5,\r\n"
                                 "  \"e\": 1.5,\r\n"
                                 "  \"f\": false,\r\n"
                                 "  \"g\": 18446744073709551615\r\n"
                                 "}");
    // An empty container at the top level has no line break either.
    EXPECT_EQ(to_stored_text(Json::array()), "[]");
    EXPECT_EQ(to_stored_text(Json::object()), "{}");
}

TEST(StoredText, EscapesOnlyWhatJsonRequires) {
    struct Case {
        std::string value, written;
    };
    const Case cases[] = {
        {"say \"hi\" \\ / done", R"("say \"hi\" \\ / done")"},
        {"line\nnext\r\ttab\bback\fform", R"("line\nnext\r\ttab\bback\fform")"},
        {"\x01\x1f\x7f"s, R"("\u0001\u001f)"s + "\x7f\""},
        {"nul\0inside"s, R"("nul\u0000inside")"},
        {"便签 ✓ 😀 é", "\"便签 ✓ 😀 é\""},
        // Bytes that are not UTF-8 would make the file unreadable; only they are replaced.
        {"ok\xff\xc3(", "\"ok\xEF\xBF\xBD\xEF\xBF\xBD(\""},
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_stored_text(Json(c.value)), c.written) << c.value;
        // Only readability is checked, not equality, because replaced bytes do not come back as
        // they were.
        const auto back = parse_stored_text(c.written);
        ASSERT_TRUE(back.has_value()) << c.written;
    }
    // Keys go through the same escaping as values.
    EXPECT_EQ(to_stored_text(Json::object({{"键\n", 1}})), "{\r\n  \"键\\n\": 1\r\n}");
}

TEST(StoredText, RoundTripKeepsUnknownMembersOrderAndBytes) {
    // Neither object is in alphabetical order: "zeta" comes first and "alpha" last, so a container
    // that sorts its keys would fail here. "due" and the bare string at the end stand for content
    // that has to survive although it is no part of a known record.
    const std::string text = "[\r\n"
                             "  {\r\n"
                             "    \"zeta\": {\r\n"
                             "      \"nested\": [\r\n"
                             "        true,\r\n"
                             "        null\r\n"
                             "      ]\r\n"
                             "    },\r\n"
                             "    \"id\": 7,\r\n"
                             "    \"text\": \"第一行\\n第二行 🎉\",\r\n"
                             "    \"todos\": [\r\n"
                             "      {\r\n"
                             "        \"text\": \"买菜\",\r\n"
                             "        \"done\": false,\r\n"
                             "        \"due\": \"明天\"\r\n"
                             "      }\r\n"
                             "    ],\r\n"
                             "    \"alpha\": -0.25\r\n"
                             "  },\r\n"
                             "  \"not a record\"\r\n"
                             "]";
    const auto value = parse_stored_text(text);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ((*value)[0].begin().key(), "zeta");
    EXPECT_EQ(to_stored_text(*value), text);
}

// Each accepted text is written back with the same values, or with the values a repair
// or mend gave (and the repair is reported); everything else is unreadable.
TEST(StoredText, ParseAcceptsWhatItCanHoldAndReportsRepairs) {
    // U+FFFD in UTF-8, the replacement character; the damaged cases expect one for each bad byte,
    // hence the doubled form below.
    const std::string FFFD = "\xEF\xBF\xBD";
    const std::string FFFD2 = FFFD + FFFD;
    struct Case {
        const char* what;
        // A std::string, not a pointer, since several texts contain NUL bytes.
        std::string text;
        std::optional<std::string> written; // empty: unreadable
        // Stays false where the text was taken as it is, blanks and a byte-order mark included. It
        // is not compared for unreadable texts.
        bool repaired = false;
    };
    const Case cases[] = {
        {"plain", "[1]", "[\r\n  1\r\n]"},
        {"surrounding blanks", " \r\n\t[1] \r\n", "[\r\n  1\r\n]"},
        {"byte-order mark", "\xEF\xBB\xBF[1]", "[\r\n  1\r\n]"},
        {"escaped NUL", R"(["a\u0000b"])", "[\r\n  \"a\\u0000b\"\r\n]"},
        {"surrogate pair", R"(["\ud83d\ude00", "\u4e2d"])", "[\r\n  \"😀\",\r\n  \"中\"\r\n]"},
        {"escaped solidus", R"(["a\/b"])", "[\r\n  \"a/b\"\r\n]"},
        {"same key in two objects", R"([{"a":1},{"a":2}])",
         "[\r\n  {\r\n    \"a\": 1\r\n  },\r\n  {\r\n    \"a\": 2\r\n  }\r\n]"},
        {"64-bit extremes", "[18446744073709551615,-9223372036854775808]",
         "[\r\n  18446744073709551615,\r\n  -9223372036854775808\r\n]"},
        {"fractions keep their double", "[0.1,1e22,-0.0,5e-324,2.5E3]",
         "[\r\n  0.1,\r\n  1e+22,\r\n  -0.0,\r\n  5e-324,\r\n  2500.0\r\n]"},
        {"empty", "", std::nullopt},
        {"blank", " \r\n", std::nullopt},
        {"truncated", R"([{"id": 1, "text": "abc)", std::nullopt},
        {"trailing text", "[1] x", std::nullopt},
        {"comment", "[1] // note", std::nullopt},
        {"trailing comma", "[1,]", "[\r\n  1\r\n]", true},
        {"trailing comma in an object", "[{\"a\": 1 , \r\n}]",
         "[\r\n  {\r\n    \"a\": 1\r\n  }\r\n]", true},
        {"comma between values stays", "[1 ,2]", "[\r\n  1,\r\n  2\r\n]"},
        {"raw NUL after the value", "[1]\0"s, "[\r\n  1\r\n]", true},
        {"raw NUL in a string", "[\"a\0b\"]"s, "[\r\n  \"ab\"\r\n]", true},
        {"raw control in a string", "[\"a\nb\\\"\tc\"]", "[\r\n  \"a\\nb\\\"\\tc\"\r\n]", true},
        {"NaN", "[NaN, -nan]", "[\r\n  null,\r\n  null\r\n]", true},
        {"infinities", "[Infinity,-Infinity]",
         "[\r\n  1.7976931348623157e+308,\r\n  -1.7976931348623157e+308\r\n]", true},
        {"words that are JSON stay", "[true,false,null]",
         "[\r\n  true,\r\n  false,\r\n  null\r\n]"},
        {"words in strings stay", "[\"NaN, 1e400,]\"]", "[\r\n  \"NaN, 1e400,]\"\r\n]"},
        {"lone high surrogate", R"(["\ud800"])", "[\r\n  \"\xEF\xBF\xBD\"\r\n]", true},
        {"lone low surrogate", R"(["\udc00x"])", "[\r\n  \"\xEF\xBF\xBDx\"\r\n]", true},
        {"high surrogate before a non-surrogate escape", R"(["\uD83D\u0041"])",
         "[\r\n  \"\xEF\xBF\xBD\x41\"\r\n]", true},
        {"two high surrogates, then a pair", R"(["\ud800\ud83d\ude00"])",
         "[\r\n  \"\xEF\xBF\xBD😀\"\r\n]", true},
        {"escaped backslash before u", R"(["\\ud800"])", "[\r\n  \"\\\\ud800\"\r\n]"},
        {"duplicate key: first place, last value", R"({"id":1,"text":"a","id":2})",
         "{\r\n  \"id\": 2,\r\n  \"text\": \"a\"\r\n}", true},
        {"duplicate key, nested", R"([{"todos":[{"done":true,"done":false}]}])",
         "[\r\n  {\r\n    \"todos\": [\r\n      {\r\n        \"done\": false\r\n      }\r\n"
         "    ]\r\n  }\r\n]",
         true},
        {"duplicate key whose value is a container", R"({"a":[1,2],"a":{"b":[]}})",
         "{\r\n  \"a\": {\r\n    \"b\": []\r\n  }\r\n}", true},
        {"float overflow", "[1e400]", "[\r\n  1.7976931348623157e+308\r\n]", true},
        {"negative float overflow", "[-1.5E+400]", "[\r\n  -1.7976931348623157e+308\r\n]", true},
        {"float underflow is zero", "[1e-400, 0.0000e999]", "[\r\n  0.0,\r\n  0.0\r\n]"},
        {"underflow beside a mended overflow stays zero", "[1e-400, -0.001e-999, 0.1e310]",
         "[\r\n  0.0,\r\n  -0.0,\r\n  1.7976931348623157e+308\r\n]", true},
        {"integer past 64 bits", "[18446744073709551616]", "[\r\n  1.8446744073709552e+19\r\n]",
         true},
        {"integer below 64 bits", "[-9223372036854775809]", "[\r\n  -9.223372036854776e+18\r\n]",
         true},
        {"integer past every double", "[1" + std::string(400, '0') + "]",
         "[\r\n  1.7976931348623157e+308\r\n]", true},
        // Not UTF-8: an ANSI file (see ansi_text_test.cpp), or UTF-8 with damaged bytes
        // when its well-formed sequences outweigh the stray bytes.
        {"Latin-1 byte", "[\"caf\xE9\"]", "[\r\n  \"café\"\r\n]", true},
        {"overlong encoding beside UTF-8", "[\"中\xC0\xAF\"]", "[\r\n  \"中" + FFFD2 + "\"\r\n]",
         true},
        {"encoded surrogate beside UTF-8", "[\"中\xED\xA0\x80\"]",
         "[\r\n  \"中" + FFFD2 + FFFD + "\"\r\n]", true},
        {"past U+10FFFF beside UTF-8", "[\"中文\xF4\x90\x80\x80\"]",
         "[\r\n  \"中文" + FFFD2 + FFFD2 + "\"\r\n]", true},
        {"cut multi-byte sequence beside UTF-8", "[\"中\xE4\xB8\"]",
         "[\r\n  \"中" + FFFD2 + "\"\r\n]", true},
        {"UTF-16 file", "\xFF\xFE[\0001\0]\0"s, "[\r\n  1\r\n]", true},
        {"UTF-16 file, big-endian, with a pair and a lone surrogate",
         "\xFE\xFF\0[\0\"\xD8\x3D\xDE\x00\xD8\x00\0\"\0]"s, "[\r\n  \"😀" + FFFD + "\"\r\n]", true},
        {"all NUL bytes", std::string(16, '\0'), std::nullopt},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of what is expected, so the check below passes only if the parser
        // sets the flag in both directions.
        bool repaired = !c.repaired;
        const auto value = parse_stored_text(c.text, &repaired);
        // Has to stop the test on a mismatch, as the lines below dereference both optionals.
        ASSERT_EQ(value.has_value(), c.written.has_value()) << c.what;
        if (value) {
            EXPECT_EQ(to_stored_text(*value), *c.written) << c.what;
            EXPECT_EQ(repaired, c.repaired) << c.what;
            // What was written reads back as written.
            bool again = true;
            // `again` starts true, so the parser must clear it: mended text, once written, needs
            // no second repair.
            EXPECT_EQ(parse_stored_text(*c.written, &again), value) << c.what;
            EXPECT_FALSE(again) << c.what;
        }
    }
}

TEST(StoredText, ManyMembersKeepOrderAndStillCatchDuplicates) {
    // The closing brace is left off so that the loop below can append one more member before
    // closing.
    std::string text = "{";
    for (int i = 0; i < 200; ++i) {
        // Counts keys down while values go up: i = 0 gives "k199":0 and i = 199 gives "k0":199, so
        // neither sorted keys nor reversed members would pass.
        text += (i ? ",\"k" : "\"k") + std::to_string(199 - i) + "\":" + std::to_string(i);
    }
    const auto value = parse_stored_text(text + "}");
    ASSERT_TRUE(value.has_value());
    ASSERT_EQ(value->size(), 200u);
    EXPECT_EQ(value->begin().key(), "k199");
    EXPECT_EQ((*value)["k0"], 199);
    // A key given again takes its last value in its first place, also past the small
    // objects' linear search.
    for (const int k : {3, 150}) {
        // Key k was written at i = 199 - k, so "k3" sits at index 196 and "k150" at index 49.
        // Giving either again must leave 200 members, with -1 at that same index.
        bool repaired = false;
        const auto again =
            parse_stored_text(text + ",\"k" + std::to_string(k) + "\":-1}", &repaired);
        ASSERT_TRUE(again.has_value()) << k;
        EXPECT_TRUE(repaired) << k;
        ASSERT_EQ(again->size(), 200u) << k;
        EXPECT_EQ((*again)["k" + std::to_string(k)], -1) << k;
        EXPECT_EQ(std::next(again->begin(), 199 - k).key(), "k" + std::to_string(k)) << k;
    }
}

TEST(StoredText, NestingIsBoundedWithoutRecursion) {
    // The bound is inclusive: MAX_NESTING levels are read, one more is refused.
    EXPECT_TRUE(parse_stored_text(nested_arrays(MAX_NESTING)).has_value());
    EXPECT_FALSE(parse_stored_text(nested_arrays(MAX_NESTING + 1)).has_value());
    EXPECT_FALSE(parse_stored_text("[" + std::string(MAX_NESTING, '{')).has_value());
    // Far past any stack: refused, not crashed.
    EXPECT_FALSE(parse_stored_text(nested_arrays(400000)).has_value());
    // Openings alone, so the refusal must not depend on ever reaching a closing bracket.
    EXPECT_FALSE(parse_stored_text(std::string(400000, '[')).has_value());
    // The same for objects, each the value of the one around it; the text is well-formed, so only
    // its depth speaks against it.
    std::string objects;
    for (int i = 0; i < 200000; ++i) {
        objects += "{\"a\":";
    }
    EXPECT_FALSE(parse_stored_text(objects + "1" + std::string(200000, '}')).has_value());
}

TEST(StoredText, DeepValuesAreWrittenWhole) {
    // Values built in memory have no nesting bound; each level gets its own indent.
    constexpr int depth = 1500;
    Json v = Json::array();
    // `v` is already one level deep, so the loop adds depth - 1 more.
    for (int i = 1; i < depth; ++i) {
        Json outer = Json::array();
        // Moved rather than copied; a copy would duplicate the whole tree built so far at each
        // level.
        outer.push_back(std::move(v));
        v = std::move(outer);
    }
    const std::string text = to_stored_text(v);
    EXPECT_EQ(text.substr(0, 3), "[\r\n");
    EXPECT_EQ(text.substr(text.size() - 3), "\r\n]");
    // The innermost "[]" lies below 1499 other arrays and so is indented by 2998 spaces.
    EXPECT_NE(text.find("\r\n" + std::string(2 * (depth - 1), ' ') + "[]\r\n"), std::string::npos);
    // Each of the 1499 outer arrays has one break after its "[" and one before its "]"; the
    // innermost, being empty, adds none.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 * (depth - 1));
}
