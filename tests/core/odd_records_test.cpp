// Records a hand-edited or foreign notes file may hold: every one that looks like a note
// opens, shows what its members plainly mean, and keeps what it stored until it is edited;
// where the read had to change something, the file's bytes are set aside first.
#include "core/store/notes_store.h"
#include "core/store/record_fields.h"
#include "core/store/stored_text.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace pindrel;
using namespace std::string_literals;
using pindrel::testing::read_bytes;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> set_aside_copies(const fs::path& dir) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("notes.") && name.find('-') != name.npos) {
            files.push_back(e.path());
        }
    }
    return files;
}

} // namespace

// The hidden-record table: a note with id 3 beside each odd one. Each opens with the text
// it shows, under the id it reads as (or a fresh one past the largest), and the save holds
// it there; a read that changed anything sets the original bytes aside, byte for byte.
TEST(OddRecords, EveryNoteLikeRecordOpens) {
    struct Case {
        const char* what;
        std::string record;
        long long id;           // the id it opens under
        std::string text;       // what its note shows
        bool kept_aside = true; // whether the first save sets the file's bytes aside
    };
    const Case cases[] = {
        {"id 0", R"({"id": 0, "text": "a"})", 4, "a"},
        {"id -1", R"({"id": -1, "text": "a"})", 4, "a"},
        {"id 1.0", R"({"id": 1.0, "text": "a"})", 1, "a", false},
        {"id 2^53", R"({"id": 9007199254740992, "text": "a"})", 4, "a"},
        {"id 2^63", R"({"id": 9223372036854775808, "text": "a"})", 4, "a"},
        {"id 2.5", R"({"id": 2.5, "text": "a"})", 4, "a"},
        {"id a string", R"({"id": "7", "text": "a"})", 4, "a"},
        {"no id", R"({"text": "a"})", 4, "a"},
        {"x a string", R"({"id": 1, "x": "100", "text": "a"})", 1, "a", false},
        {"text a number", R"({"id": 1, "text": 12})", 1, "12", false},
        {"to-do done \"yes\"", R"({"id": 1, "todos": [{"text": "t", "done": "yes"}]})", 1, "",
         false},
        {"NaN", R"({"id": 1, "x": NaN, "text": "a"})", 1, "a"},
        {"1e400", R"({"id": 1, "x": 1e400, "text": "a"})", 1, "a"},
        {"trailing comma", R"({"id": 1, "text": "a",})", 1, "a"},
        {"raw NUL", "{\"id\": 1, \"text\": \"a\0\"}\0"s, 1, "a"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const NotePaths paths = NotePaths::in(dir.path());
        const std::string bytes = "[" + c.record + ", {\"id\": 3, \"text\": \"other\"}]";
        write_bytes(paths.notes, bytes);
        NotesFile file(paths);
        NoteList notes = file.load();
        EXPECT_EQ(file.notes_reading(), c.kept_aside ? Reading::repaired : Reading::faithful)
            << c.what;
        const std::vector<NoteRecord*> open = records_to_open(notes);
        ASSERT_EQ(open.size(), 2u) << c.what;
        EXPECT_EQ(record_id(*open[0]), c.id) << c.what;
        EXPECT_EQ(record_string(*open[0], "text", ""), c.text) << c.what;
        EXPECT_EQ(record_id(*open[1]), 3) << c.what;

        ASSERT_TRUE(file.save(notes, false)) << c.what;
        const std::optional<Json> saved = parse_stored_text(read_bytes(paths.notes));
        ASSERT_TRUE(saved && saved->size() == 2u) << c.what;
        EXPECT_EQ(record_id((*saved)[0]), c.id) << c.what;
        EXPECT_EQ(record_string((*saved)[0], "text", ""), c.text) << c.what;
        const auto copies = set_aside_copies(dir.path());
        ASSERT_EQ(copies.size(), c.kept_aside ? 1u : 0u) << c.what;
        if (c.kept_aside) {
            EXPECT_EQ(read_bytes(copies.front()), bytes) << c.what;
        }
    }
}

// Two entries that both lack a usable id, or share one, become two notes.
TEST(OddRecords, EntriesSharingAnUnusableOrTakenIdGetOneFreshIdEach) {
    NoteList notes;
    for (const char* json : {R"({"id": 0})", R"({"id": 0})", R"({"id": 2})", R"({"id": 2})",
                             R"("no note")", R"({"other": 1})", R"({"id": 2.0})"}) {
        notes.push_back(Json::parse(json));
    }
    EXPECT_EQ(give_fresh_ids(notes), 4u);
    std::vector<Json> ids;
    for (const NoteRecord& r : notes) {
        ids.push_back(r.is_object() && r.contains("id") ? r["id"] : Json());
    }
    EXPECT_EQ(ids, (std::vector<Json>{3, 4, 2, 5, nullptr, nullptr, 6}));
    EXPECT_EQ(records_to_open(notes).size(), 5u);
    EXPECT_EQ(give_fresh_ids(notes), 0u); // nothing left to give
    // Past the largest id that can be given, the smallest free ones.
    NoteList full = {Json::parse(R"({"id": 9007199254740991})"), Json::parse(R"({"id": -3})"),
                     Json::parse(R"({"id": 1})")};
    EXPECT_EQ(give_fresh_ids(full), 1u);
    EXPECT_EQ(record_id(*std::next(full.begin())), 2);
}

// What a member of another type shows, and that writing a note's text leaves a member that
// already shows that text as it was stored.
TEST(OddRecords, MembersOfAnotherTypeReadAsTheyPlainlyMean) {
    const Json r = Json::parse(R"({"s": "a", "i": 12, "f": 1.5, "t": true, "n": null,
        "yes": "yes", "TRUE": " TRUE ", "one": "1", "no": "No", "zero": 0, "two": 2,
        "other": "maybe", "num": " -12.5 ", "px": "100px", "inf": "inf", "arr": [1]})");
    EXPECT_EQ(record_string(r, "s", "-"), "a");
    EXPECT_EQ(record_string(r, "i", "-"), "12");
    EXPECT_EQ(record_string(r, "f", "-"), "1.5");
    EXPECT_EQ(record_string(r, "t", "-"), "true");
    EXPECT_EQ(record_string(r, "n", "-"), "-");
    EXPECT_EQ(record_string(r, "arr", "-"), "-");
    EXPECT_EQ(record_string(r, "absent", "-"), "-");
    for (const char* key : {"yes", "TRUE", "one", "two", "t"}) {
        EXPECT_TRUE(record_bool(r, key, false)) << key;
    }
    for (const char* key : {"no", "zero"}) {
        EXPECT_FALSE(record_bool(r, key, true)) << key;
    }
    for (const char* key : {"other", "n", "arr", "absent"}) {
        EXPECT_FALSE(record_bool(r, key, false)) << key;
        EXPECT_TRUE(record_bool(r, key, true)) << key;
    }
    EXPECT_EQ(record_number(r, "i"), 12.0);
    EXPECT_EQ(record_number(r, "num"), -12.5);
    EXPECT_EQ(record_number(r, "one"), 1.0);
    for (const char* key : {"px", "inf", "s", "t", "n", "arr", "absent"}) {
        EXPECT_EQ(record_number(r, key), std::nullopt) << key;
    }

    Json note = Json::parse(R"({"id": 1, "text": 12})");
    set_record_string(note, "text", "12");
    EXPECT_EQ(note["text"], 12);
    set_record_string(note, "text", "123");
    EXPECT_EQ(note["text"], "123");
    set_record_string(note, "new", "");
    EXPECT_EQ(note["new"], "");
}
