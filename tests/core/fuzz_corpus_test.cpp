// Every file of the fuzz corpora, replayed as an ordinary case: what it loads as, and what
// a save writes from it. The fuzz targets only check properties; these pin the results.
#include "core/store/config.h"
#include "core/store/notes_store.h"
#include "core/store/stored_text.h"
#include "scratch_dir.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace pindrel;
using pindrel::testing::read_bytes;
using pindrel::testing::ScratchDir;
using pindrel::testing::test_data;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;

namespace {

// The path climbs out of the test data folder, so corpora and test data have to keep their places
// relative to each other.
fs::path corpus(const std::string& target) {
    return test_data("../fuzz/corpus/" + target);
}

// Lists bare names, with no filter and no descent into subfolders, so a stray file or folder in
// the corpus counts as an entry too. A missing folder throws and fails the test that asked.
std::set<std::string> files_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

// Works for either case struct, needing only a `file` member. Being a set, it hides a name listed
// twice; gtest catches that instead, since it refuses two parameterised tests of the same name.
template <typename Case> std::set<std::string> names_of(const std::vector<Case>& cases) {
    std::set<std::string> names;
    for (const Case& c : cases) {
        names.insert(c.file);
    }
    return names;
}

// ---- notes.json

const std::string BACKUP = R"([{"id": 7, "text": "backup"}])";

struct NotesFileCase {
    std::string file;
    // The list it loads as (JSON text); nullopt when it gives none and the backup stands in.
    std::optional<std::string> kept;
    // The exact text a save writes, where the case is about the written form.
    std::optional<std::string> written = std::nullopt;
};

// nested_arrays(3) gives [[[]]]. The table expects 512 levels to load whole and deep_600 to be
// given up, which pins the accepted depth from both sides.
std::string nested_arrays(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

std::vector<NotesFileCase> notes_file_cases() {
    const std::string first_start = read_bytes(test_data("first_start_notes.json"));
    return {
        {"bom", R"([{"id": 1, "text": "bom"}])",
         "[\r\n  {\r\n    \"id\": 1,\r\n    \"text\": \"bom\"\r\n  }\r\n]"},
        {"crlf_written", R"([{"id": 1, "text": "x"}])",
         "[\r\n  {\r\n    \"id\": 1,\r\n    \"text\": \"x\"\r\n  }\r\n]"},
        {"deep_512", nested_arrays(512)},
        {"deep_600", std::nullopt},
        {"deep_objects", std::nullopt},
        {"duplicate_key", R"([{"id": 2, "text": "a"}])"}, // the last value, in the first place
        {"escapes", R"([{"id": 1, "text": "tab\t quote\" back\\ ctl\u0001 nul\u0000 pair😀 /"}])",
         "[\r\n  {\r\n    \"id\": 1,\r\n    \"text\": \"tab\\t quote\\\" back\\\\ ctl\\u0001 "
         "nul\\u0000 pair😀 /\"\r\n  }\r\n]"},
        {"first_start", first_start, first_start},
        // Read as cp1252, which every system here falls back to for these bytes.
        {"invalid_utf8",
         "[{\"id\":1,\"text\":\"caf\xC3\xA9 \xC3\x80\xC2\xAF \xC3\xAD\xC2\xA0\xE2\x82\xAC "
         "\xC3\xA4\xC2\xB8\"}]"},
        {"lone_surrogate", "[{\"id\": 1, \"text\": \"\xEF\xBF\xBD\"}]"}, // as U+FFFD
        // Each note-like entry without a usable id of its own gets one past the largest.
        {"malformed_entries",
         R"([ "not a record", {"id": 5, "text": 5}, {"id": 6}, {"id": 7},
              {"id": 4, "x": 3000000000}, {"id": 8}, {"todos": [1, {"done": "yes"}], "id": 9} ])"},
        {"numbers", "[18446744073709551615, -9223372036854775808, 0.1, 1e22, -0.0, 5e-324, 2.5E3, "
                    "1.7976931348623157e308, 18446744073709551616]"},
        {"object_top", std::nullopt},
        {"raw_nul", R"([{"id":1,"text":"ab"}])"},
        {"truncated", std::nullopt},
        {"two_notes",
         R"([{"id": 1, "text": "一\n二 😀", "todos": [], "mode": "note", "style": "ink",
              "color": "rice", "pinned": true, "x": -40, "y": 156, "w": 100, "h": 380,
              "future": {"kept": [1, 2.5, null]}},
             {"id": 2, "mode": "todo",
              "todos": [{"text": "买菜", "done": true}, {"text": "写信", "done": false}]}])"},
    };
}

class NotesFileCorpus : public ::testing::TestWithParam<NotesFileCase> {};

TEST_P(NotesFileCorpus, LoadsAsBeforeAndASaveWritesWhatWasLoaded) {
    const NotesFileCase& c = GetParam();
    const std::string bytes = read_bytes(corpus("notes_file") / c.file);
    ASSERT_FALSE(bytes.empty()) << "corpus file not found; is PINDREL_TEST_DATA set?";
    ScratchDir dir;
    const NotePaths paths = NotePaths::in(dir.path());
    write_bytes(paths.notes, bytes);
    // Each case gets a readable backup, so a rejected notes file shows up as note 7 rather than as
    // an empty list.
    write_bytes(paths.backup, BACKUP);

    NotesFile file(paths);
    const NoteList notes = file.load();
    // A repaired reading counts as readable here: only a file given up altogether matches a case
    // without `kept`.
    EXPECT_EQ(file.notes_reading() != Reading::unreadable, c.kept.has_value());
    const Json expected = Json::parse(c.kept.value_or(BACKUP));
    EXPECT_EQ(Json(notes), expected);

    ASSERT_TRUE(persist_notes(notes, paths, false));
    const std::string written = read_bytes(paths.notes);
    EXPECT_EQ(written, to_stored_text(expected));
    if (c.written) {
        EXPECT_EQ(written, *c.written);
    }
    // persist_notes puts the replaced bytes into the backup even when they could not be read:
    // after deep_600, notes.json holds note 7 and the backup holds the corpus bytes, no longer
    // BACKUP.
    EXPECT_EQ(read_bytes(paths.backup), bytes); // the file as it was, byte for byte
    // What was written loads again as the same list.
    NotesFile again(paths);
    EXPECT_EQ(Json(again.load()), expected);
    // Even where the first reading needed a repair or the backup, the rewritten file must need
    // neither.
    EXPECT_EQ(again.notes_reading(), Reading::faithful);
}

// The file name becomes the test name, where gtest takes only letters, digits and underscores, so
// corpus files can have no extension or hyphen.
INSTANTIATE_TEST_SUITE_P(Files, NotesFileCorpus, ::testing::ValuesIn(notes_file_cases()),
                         [](const auto& info) { return info.param.file; });

// Equality fails both ways: for a corpus file without a case and for a case without a file. The
// plain TEST can share the fixture's name because gtest registers the parameterised suite as
// Files/NotesFileCorpus.
TEST(NotesFileCorpus, EveryFileHasACase) {
    EXPECT_EQ(files_in(corpus("notes_file")), names_of(notes_file_cases()));
}

// ---- config.json

struct SettingsFileCase {
    std::string file;
    bool autostart;
    std::string style, color, font; // the settings it loads as
};

// array_top and wrong_types expect the same four values as defaults. The color goes with the
// style: both glass cases expect light, not the yellow of defaults.
std::vector<SettingsFileCase> settings_file_cases() {
    return {
        {"array_top", false, "skeuo", "yellow", "auto"},
        {"bom_dup", false, "glass", "light", "auto"},
        {"defaults", false, "skeuo", "yellow", "auto"},
        {"glass_no_color", false, "glass", "light", "auto"},
        {"ink_yellow", true, "ink", "rice", "楷体"},
        {"invalid_utf8", false, "skeuo", "yellow", "ÿþ"}, // cp1252
        {"unknown_style", false, "skeuo", "pink", "auto"},
        {"wrong_types", false, "skeuo", "yellow", "auto"},
    };
}

class SettingsFileCorpus : public ::testing::TestWithParam<SettingsFileCase> {};

TEST_P(SettingsFileCorpus, LoadsAsBeforeAndASaveWritesTheFourSettings) {
    const SettingsFileCase& c = GetParam();
    const std::string bytes = read_bytes(corpus("settings_file") / c.file);
    ASSERT_FALSE(bytes.empty()) << "corpus file not found; is PINDREL_TEST_DATA set?";
    ScratchDir dir;
    const fs::path path = dir / "config.json";
    write_bytes(path, bytes);

    Config config(path);
    EXPECT_EQ(config.autostart, c.autostart);
    EXPECT_EQ(config.style, c.style);
    EXPECT_EQ(config.color, c.color);
    EXPECT_EQ(config.font, c.font);

    // Saves over the path the Config was loaded from, so the corpus bytes there are replaced.
    ASSERT_TRUE(config.save_checked());
    Json expected = Json::object();
    expected["autostart"] = c.autostart;
    expected["style"] = c.style;
    expected["color"] = c.color;
    expected["font"] = c.font;
    // Whole bytes are compared, so a fifth key, or anything else carried over from the corpus
    // file, fails the case.
    EXPECT_EQ(read_bytes(path), to_stored_text(expected));
    const Config again(path);
    // The byte check alone would not show that the saved values load unchanged, as ink with rice
    // must after ink_yellow.
    EXPECT_EQ(std::tie(again.autostart, again.style, again.color, again.font),
              std::tie(c.autostart, c.style, c.color, c.font));
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsFileCorpus, ::testing::ValuesIn(settings_file_cases()),
                         [](const auto& info) { return info.param.file; });

TEST(SettingsFileCorpus, EveryFileHasACase) {
    EXPECT_EQ(files_in(corpus("settings_file")), names_of(settings_file_cases()));
}

} // namespace
