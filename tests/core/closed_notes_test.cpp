/*
 * Exercises the list of closed notes against real files in a scratch folder: adding, removing, the
 * size limit, damaged files and failed writes. Most tests change the list through one ClosedNotes
 * and then open a second on the same folder, so that what reached the disk is compared with what
 * is in memory. Further tests compare closed entries with the notes that are still open, and check
 * the label a closed note is shown under.
 */
#include "core/store/closed_notes.h"
#include "core/store/stored_text.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace pindrel;
using namespace std::string_literals;
using pindrel::testing::read_bytes;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;

namespace {

// Apart from id and text, the notes built here are identical, so two calls with the same arguments
// give equal records. The comparisons with whole records and the matching against open notes rely
// on that.
NoteRecord note(long long id, const std::string& text = "") {
    Json r = Json::object();
    r["id"] = id;
    r["text"] = text;
    r["todos"] = Json::array();
    r["future"] = Json::parse(R"({"kept": [1, 2.5, "三"]})"); // a member the program does not know
    r["mode"] = "note";
    return r;
}

// Directory order is unspecified, so callers check the count and take a name only when there is
// exactly one.
std::vector<std::string> aside_files(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("notes.closed.unreadable-") && name.ends_with(".json"))
            out.push_back(name);
    }
    return out;
}

// Gives the ids in list order, newest first. Each listed record must hold a numeric id.
std::vector<long long> ids(ClosedNotes& closed) {
    std::vector<long long> out;
    for (const ClosedNote& c : closed.entries())
        out.push_back(c.record["id"].get<long long>());
    return out;
}

} // namespace

TEST(ClosedNotes, NewestFirstFiftyKeptInTheStoredFormAndReadBack) {
    ScratchDir dir;
    ClosedNotes closed(dir.path());
    EXPECT_TRUE(closed.entries().empty());
    EXPECT_FALSE(fs::exists(dir / "notes.closed.json")); // nothing is written by looking
    // Two more than are kept: ids 1 and 2 drop off the end, which leaves 52 at the front and 3 at
    // the back.
    for (long long id = 1; id <= 52; ++id)
        ASSERT_TRUE(
            closed.add(note(id, "第 " + std::to_string(id) + " 张"), "2026-12-21T06:05:12"));
    ASSERT_EQ(closed.entries().size(), ClosedNotes::KEPT);
    EXPECT_EQ(closed.entries().front().record["id"], 52);
    EXPECT_EQ(closed.entries().back().record["id"], 3);

    // The file: one wrapper per note, the record inside exactly as it was given.
    const std::string text = read_bytes(dir / "notes.closed.json");
    const std::optional<Json> file = parse_stored_text(text);
    ASSERT_TRUE(file && file->is_array());
    ASSERT_EQ(file->size(), 50u);
    // Parsing and writing again must reproduce the bytes, which shows the file is already in the
    // stored form.
    EXPECT_EQ(to_stored_text(*file), text);
    const Json& first = (*file)[0];
    EXPECT_EQ(first["closed_at"], "2026-12-21T06:05:12");
    // Compared as stored text, so the unknown member with its 2.5 and its non-ASCII string has to
    // come out exactly as it would from the original record.
    EXPECT_EQ(to_stored_text(first["note"]), to_stored_text(note(52, "第 52 张")));
    EXPECT_FALSE(fs::exists(dir / "notes.closed.json.tmp"));

    // A new object on the same folder has only the file to go by.
    ClosedNotes again(dir.path());
    ASSERT_EQ(again.entries().size(), 50u);
    EXPECT_EQ(again.entries().front().record, note(52, "第 52 张"));
    EXPECT_EQ(again.entries().front().closed_at, "2026-12-21T06:05:12");
}

// The argument of remove is a position counted from the newest, not an id. With the list 3, 2, 1,
// position 3 is past the end and is refused, while position 1 takes out id 2.
TEST(ClosedNotes, RemovingAnEntryRewritesTheFile) {
    ScratchDir dir;
    ClosedNotes closed(dir.path());
    for (long long id = 1; id <= 3; ++id)
        closed.add(note(id), "2026-12-21T06:00:00");
    EXPECT_FALSE(closed.remove(3));
    ASSERT_TRUE(closed.remove(1));
    EXPECT_EQ(ids(closed), (std::vector<long long>{3, 1}));
    ClosedNotes again(dir.path());
    EXPECT_EQ(ids(again), (std::vector<long long>{3, 1}));
}

// A file that cannot be read back as it is never blocks a close: its bytes are kept
// aside, byte for byte, before the first write, and what could be read stays listed.
TEST(ClosedNotes, DamagedFileIsKeptAsideAndAFreshOneStarted) {
    const std::string good = R"({"closed_at": "2026-12-20T10:00:00", "note": {"id": 7}})";
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<long long> listed; // before the close
    };
    // Damage differs in how much survives it. Broken syntax or a top level that is no array lists
    // nothing, while a bad entry costs only itself: in "an entry that is no wrapper" id 7 stays,
    // and the bare {"id": 8} and the 5 are dropped. An empty file counts as damaged too, so even
    // its zero bytes are set aside.
    const std::vector<Case> cases = {
        {"broken syntax", "[" + good + ", {\"closed_at\": ", {}},
        {"an object at the top", good, {}},
        {"not UTF-8",
         "[{\"closed_at\": \"x\", \"note\": {\"id\": 3, \"text\": \"caf\xE9\"}}]",
         {3}},
        {"empty file", "", {}},
        {"NUL bytes", std::string(16, '\0'), {}},
        {"an entry that is no wrapper", "[" + good + ", {\"id\": 8}, 5]", {7}},
        {"a wrapper without a time", "[" + good + R"(, {"note": {"id": 9}}])", {7}},
        // Read with repairs: every entry opens, but writing them back changes the bytes.
        {"an integer beyond 64 bits",
         R"([{"closed_at": "2026-12-20T10:00:00", "note": {"id": 7, "x": 18446744073709551616}}])",
         {7}},
        {"a key twice",
         R"([{"closed_at": "2026-12-20T10:00:00", "note": {"id": 7, "id": 7}}])",
         {7}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        write_bytes(dir / "notes.closed.json", c.bytes);
        ClosedNotes closed(dir.path());
        EXPECT_EQ(ids(closed), c.listed) << c.what;
        EXPECT_TRUE(aside_files(dir.path()).empty()) << c.what << ": nothing written by reading";

        // The first write is what sets the old bytes aside; opening and listing have left the
        // folder untouched up to here.
        ASSERT_TRUE(closed.add(note(1), "2026-12-21T06:00:00")) << c.what;
        const std::vector<std::string> aside = aside_files(dir.path());
        ASSERT_EQ(aside.size(), 1u) << c.what;
        EXPECT_EQ(read_bytes(dir / aside[0]), c.bytes) << c.what;

        // The new note goes in front of what could be read, so a case that listed 7 ends as 1, 7.
        std::vector<long long> expected = {1};
        expected.insert(expected.end(), c.listed.begin(), c.listed.end());
        // This object opens the fresh file, which reads back as it is, so its own add has nothing
        // to set aside.
        ClosedNotes again(dir.path());
        EXPECT_EQ(ids(again), expected) << c.what;

        // Set aside once: later writes replace the fresh file only.
        ASSERT_TRUE(again.add(note(2), "2026-12-21T06:01:00"));
        EXPECT_EQ(aside_files(dir.path()).size(), 1u) << c.what;
    }
}

TEST(ClosedNotes, AFileThatIsNoFileIsNeverWrittenOver) {
    ScratchDir dir;
    fs::create_directory(dir / "notes.closed.json"); // a folder where the file should be
    ClosedNotes closed(dir.path());
    EXPECT_TRUE(closed.entries().empty());
    EXPECT_FALSE(closed.add(note(1), "2026-12-21T06:00:00"));
    EXPECT_TRUE(fs::is_directory(dir / "notes.closed.json"));
    EXPECT_TRUE(closed.entries().empty()); // not kept, so not listed: the note stays open
}

TEST(ClosedNotes, AFailedWriteLeavesTheListAsItWas) {
    ScratchDir dir;
    ClosedNotes closed(dir.path());
    // Filled to the limit, so that adding note 99 would push note 1 out. A failed write therefore
    // has two things to undo: the new entry at the front and the loss at the back.
    for (long long id = 1; id <= static_cast<long long>(ClosedNotes::KEPT); ++id)
        ASSERT_TRUE(closed.add(note(id), "2026-12-21T06:00:00"));
    const std::string on_disk = read_bytes(dir / "notes.closed.json");
    fs::create_directory(dir / "notes.closed.json.tmp"); // no temporary file can be made
    EXPECT_FALSE(closed.add(note(99), "2026-12-21T06:01:00"));
    ASSERT_EQ(closed.entries().size(), ClosedNotes::KEPT);
    EXPECT_EQ(closed.entries().front().record["id"], 50);
    EXPECT_EQ(closed.entries().back().record["id"], 1); // the oldest is back, too
    EXPECT_EQ(read_bytes(dir / "notes.closed.json"), on_disk);
}

// An entry leaves the list when an open note has the same content, whatever its id. This clears up
// a close or reopen that was interrupted between the two files and left the note in both.
TEST(ClosedNotes, AnEntryTheNotesFileStillHoldsLeavesTheList) {
    const auto with_id = [](NoteRecord r, long long id) {
        r["id"] = id;
        return r;
    };
    // Equal to closed note 4 except for one additional member, which is enough to make it a
    // different note.
    NoteRecord moved = note(4, "four");
    moved["x"] = 10;
    struct Case {
        const char* what;
        NoteList open;
        std::vector<long long> left; // of the closed entries 3, 4 and 5
    };
    // The id neither makes nor prevents a match: note 5 open as id 9 still removes entry 5, while
    // id 3 with the text "new" leaves entry 3 alone. Open entries that are not objects match
    // nothing.
    const std::vector<Case> cases = {
        {"none open", {}, {5, 4, 3}},
        {"a close cut short", {note(4, "four")}, {5, 3}},
        {"a reopen under a fresh id cut short", {with_id(note(5, "five"), 9)}, {4, 3}},
        {"the same id with other text: another note", {note(3, "new")}, {5, 4, 3}},
        {"a member more", {moved}, {5, 4, 3}},
        {"entries that are no notes", {Json("three"), Json::array()}, {5, 4, 3}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        {
            ClosedNotes closed(dir.path());
            for (const auto& [id, text] : {std::pair{3, "three"}, {4, "four"}, {5, "five"}})
                ASSERT_TRUE(closed.add(note(id, text), "2026-12-21T06:00:00"));
        }
        // Opened anew, so the matching works on records read from the file rather than on those
        // just added.
        ClosedNotes closed(dir.path());
        // The return value is the number of entries dropped: with 5 and 3 left of three, it is 1.
        EXPECT_EQ(closed.forget_open(c.open), 3 - c.left.size()) << c.what;
        EXPECT_EQ(ids(closed), c.left) << c.what;
        ClosedNotes again(dir.path());
        EXPECT_EQ(ids(again), c.left) << c.what << ": written";
    }

    // The colour and the empty text a window gives a record that has none.
    NoteRecord bare = note(6);
    // Now without text and without colour, while `shown` has an empty text and "yellow". The two
    // still count as the same note.
    bare.erase("text");
    NoteRecord shown = note(6);
    shown["color"] = "yellow";
    EXPECT_TRUE(still_open({shown, "2026-12-21T06:00:00"}, {bare}));
    // A colour that is present is compared as it stands, so blue against yellow is a difference.
    bare["color"] = "blue";
    EXPECT_FALSE(still_open({shown, "2026-12-21T06:00:00"}, {bare}));
}

TEST(ClosedNoteLabel, NamesANoteByItsFirstLineOrWhatItHolds) {
    struct Case {
        const char* record;
        const char* label;
    };
    const Case cases[] = {
        {R"({"text": "买牛奶\n还有面包"})", "买牛奶"},
        {R"({"text": "\n  \n  第二行才有字  \nx"})", "第二行才有字"},
        {R"({"text": "一二三四五六七八九十一二三四五六七八九十"})",
         "一二三四五六七八九十一二三四五六七八九十"},
        {R"({"text": "一二三四五六七八九十一二三四五六七八九十多"})",
         "一二三四五六七八九十一二三四五六七八九十…"},
        {R"({"text": "😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀"})", "😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀😀…"},
        {R"({"text": "", "mode": "todo", "todos": [{"text": "a"}, {"text": "b"}]})", "待办 · 2 项"},
        {R"({"text": " ", "mode": "note", "todos": [{"text": "a"}]})", "待办 · 1 项"},
        {R"({"mode": "todo", "todos": []})", "待办 · 0 项"},
        {R"({"mode": "checklist"})", "待办 · 0 项"}, // an unknown mode shows the list
        {R"({"mode": 7, "text": ""})", "（空白便条）"},
        {R"({"text": "", "todos": []})", "（空白便条）"},
        {R"({"text": 5, "todos": "x"})", "5"}, // as the note shows it
        {R"({"text": null, "todos": "x"})", "（空白便条）"},
        {R"({"text": "有字", "mode": "todo", "todos": [{"text": "a"}]})", "有字"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(closed_note_label(Json::parse(c.record)), c.label) << c.record;
}
