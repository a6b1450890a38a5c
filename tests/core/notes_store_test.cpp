/*
 * Checks loading and saving of the notes file, with its backup and temporary files, and the rules
 * for which records open as notes. Most storage tests put chosen bytes or folders in a scratch
 * directory, call load_notes or persist_notes, and then compare the files byte for byte. A load
 * falls back to the backup when the notes file yields no list, and a save copies the previous
 * notes file to the backup. The record tests work on Json in memory and cover the usable id range,
 * duplicates and the next free id.
 */
#include "core/store/notes_store.h"
#include "core/store/stored_text.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <optional>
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

// Gives -1 for an entry that is no object or has no "id", so the result keeps one number per entry
// and shows malformed ones in their place.
std::vector<long long> ids_of(const NoteList& notes) {
    std::vector<long long> ids;
    for (const auto& n : notes) {
        ids.push_back(n.is_object() && n.contains("id") ? n["id"].get<long long>() : -1);
    }
    return ids;
}

// A set, because directory_iterator promises no order. Folders are listed too, so a folder named
// notes.json counts as that name.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

// Mixes what a save has to carry through: text beyond ASCII, an unknown member "future", a record
// without text, an entry that is a bare string, and a "text" of the wrong type.
NoteList sample_notes() {
    NoteList notes;
    notes.push_back(Json::parse(R"({"id": 1, "text": "一\n二 😀", "todos": [], "mode": "note",
        "style": "ink", "color": "rice", "pinned": true, "x": -40, "y": 156, "w": 100, "h": 380,
        "future": {"kept": [1, 2]}})"));
    notes.push_back(Json::parse(R"({"id": 2, "mode": "todo",
        "todos": [{"text": "买菜", "done": true}, {"text": "写信", "done": false}]})"));
    notes.push_back("not a record");
    notes.push_back(Json::parse(R"({"id": 3, "text": 5})"));
    return notes;
}

} // namespace

TEST(NotePaths, AreTheFilesOfTheDataFolder) {
    const NotePaths p = NotePaths::in(fs::path("data") / "Pindrel");
    EXPECT_EQ(p.notes, fs::path("data") / "Pindrel" / "notes.json");
    EXPECT_EQ(p.backup, fs::path("data") / "Pindrel" / "notes.backup.json");
    EXPECT_EQ(p.tmp, fs::path("data") / "Pindrel" / "notes.json.tmp");
    EXPECT_EQ(p.backup_tmp, fs::path("data") / "Pindrel" / "notes.backup.json.tmp");
}

// What each kind of notes file gives, with a readable backup behind it.
TEST(LoadNotes, FallsBackToTheBackupWhenTheNotesFileGivesNoList) {
    // The outer bracket adds one level to MAX_NESTING, so this is exactly one level too deep. If
    // it were accepted, the ids would be -1 and 1 instead of the backup's 9.
    const std::string deep =
        "[" + std::string(MAX_NESTING, '[') + std::string(MAX_NESTING, ']') + ",{\"id\":1}]";
    struct Case {
        const char* what;
        std::optional<std::string> notes; // empty: no such file
        std::vector<long long> ids;
    };
    // The backup holds id 9 alone, so {9} means the notes file gave no list. The empty array
    // expects no ids: it is a valid list, and falling back there would bring back notes that are
    // gone from the current file.
    const Case cases[] = {
        {"array", R"([{"id": 1}, {"id": 5}])", {1, 5}},
        {"empty array is a list", "[]", {}},
        {"entries are not examined", R"([{"id": 4}, 7, "x", {}])", {4, -1, -1, -1}},
        {"byte-order mark", "\xEF\xBB\xBF[{\"id\": 1}]", {1}},
        {"missing", std::nullopt, {9}},
        {"object instead of array", R"({"id": 1})", {9}},
        {"string at the top", R"("[]")", {9}},
        {"empty file", "", {9}},
        {"truncated", R"([{"id": 1}, {"id": 2, "te)", {9}},
        {"not UTF-8 is read as ANSI", "[{\"id\": 1, \"text\": \"caf\xE9\"}]", {1}},
        {"NUL bytes after the list are dropped", "[{\"id\": 1}]\0\0\0\0"s, {1}},
        {"all NUL bytes", std::string(64, '\0'), {9}},
        {"nested too deep", deep, {9}},
        {"duplicate key takes the last value", R"([{"id": 1, "id": 2}])", {2}},
        {"huge integer is a double", R"([{"id": 1, "x": 18446744073709551616}])", {1}},
        {"lone surrogate", R"([{"id": 1, "text": "\udc00"}])", {1}},
        {"number beyond any double is the largest", "[{\"id\": 1, \"x\": 1e999}]", {1}},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const NotePaths paths = NotePaths::in(dir.path());
        // For the "missing" case nothing is written, which differs from the "empty file" case,
        // where the file exists with zero bytes.
        if (c.notes) {
            write_bytes(paths.notes, *c.notes);
        }
        write_bytes(paths.backup, R"([{"id": 9}])");
        EXPECT_EQ(ids_of(load_notes(paths)), c.ids) << c.what;
    }
}

// Loading must not repair or create anything on disk: after both files prove unusable, the folder
// holds the same names and the backup the same bytes.
TEST(LoadNotes, GivesAnEmptyListWhenNeitherFileHoldsOneAndWritesNothing) {
    ScratchDir dir;
    const NotePaths paths = NotePaths::in(dir.path());
    EXPECT_TRUE(load_notes(paths).empty()); // no files at all

    fs::create_directory(paths.notes); // a folder where the file should be
    write_bytes(paths.backup, R"({"notes": []})");
    EXPECT_TRUE(load_notes(paths).empty());
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"notes.json", "notes.backup.json"}));
    EXPECT_EQ(read_bytes(paths.backup), R"({"notes": []})");
}

// With no earlier notes file there is nothing to copy, so no backup appears. The file has CRLF
// line ends, two-space indents and no line end after the last bracket.
TEST(PersistNotes, FirstSaveMakesTheNotesFileAndNoBackup) {
    ScratchDir dir;
    const NotePaths paths = NotePaths::in(dir.path());
    const NoteList notes = sample_notes();
    ASSERT_TRUE(persist_notes(notes, paths));
    EXPECT_EQ(names_in(dir.path()), (std::set<std::string>{"notes.json"}));
    const std::string text = read_bytes(paths.notes);
    // "id" comes first although "color" would sort before it, so members keep the order they were
    // read in.
    EXPECT_TRUE(text.starts_with("[\r\n  {\r\n    \"id\": 1,\r\n")) << text;
    EXPECT_TRUE(text.ends_with("\r\n  }\r\n]")) << text;
    EXPECT_EQ(load_notes(paths), notes);
}

// Runs with and without the durable flag, since the resulting files must be the same either way.
TEST(PersistNotes, BackupHoldsThePreviousFileByteForByte) {
    for (const bool durable : {true, false}) {
        ScratchDir dir;
        const NotePaths paths = NotePaths::in(dir.path());
        // Even a file that gave no list is what the backup receives.
        write_bytes(paths.notes, "{\"old\": 1}\n");
        // A leftover temporary file must neither block the save nor survive it.
        write_bytes(paths.tmp, "left over from a failed save, and longer than the new text");
        NoteList notes = sample_notes();
        ASSERT_TRUE(persist_notes(notes, paths, durable));
        // The old bytes hold no list and end in a bare LF, so they can only match if the backup is
        // a plain copy and not parsed and written again.
        EXPECT_EQ(read_bytes(paths.backup), "{\"old\": 1}\n");
        // Read before the second save, because that save moves these bytes on to the backup and
        // replaces them here.
        const std::string first = read_bytes(paths.notes);

        notes.front()["text"] = "changed";
        ASSERT_TRUE(persist_notes(notes, paths, durable));
        EXPECT_EQ(read_bytes(paths.backup), first);
        EXPECT_FALSE(fs::exists(paths.tmp));
        EXPECT_FALSE(fs::exists(paths.backup_tmp));
        EXPECT_EQ(load_notes(paths), notes);
    }
}

// Comparing the bytes of two saves is stricter than comparing the lists, since Json treats 1 and
// 1.0 as equal although they are written differently.
TEST(PersistNotes, MalformedAndUnknownEntriesSurviveLoadAndSaveUnchanged) {
    ScratchDir dir;
    const NotePaths paths = NotePaths::in(dir.path());
    const NoteList notes = sample_notes();
    ASSERT_TRUE(persist_notes(notes, paths, false));
    const std::string text = read_bytes(paths.notes);
    const NoteList loaded = load_notes(paths);
    EXPECT_EQ(loaded, notes);
    ASSERT_TRUE(persist_notes(loaded, paths, false));
    EXPECT_EQ(read_bytes(paths.notes), text);
}

// A failed step stops the save; the files that were there keep their contents, and no
// temporary file is left behind.
TEST(PersistNotes, FailedStepLeavesTheEarlierFilesIntact) {
    // A folder at a path the save has to write as a file makes that step fail without any need for
    // special permissions.
    struct Case {
        const char* folder; // the file name that is a folder instead
    };
    // The copy for the backup cannot be made: the old backup stays whole.
    for (const Case& c :
         {Case{"notes.json.tmp"}, Case{"notes.backup.json"}, Case{"notes.backup.json.tmp"}}) {
        ScratchDir dir;
        const NotePaths paths = NotePaths::in(dir.path());
        write_bytes(paths.notes, R"([{"id": 1}])");
        // When the backup itself is the blocked path, no backup file is written first, as the
        // folder below needs that name.
        if (dir / c.folder != paths.backup) {
            write_bytes(paths.backup, R"([{"id": 0}])");
        }
        fs::create_directory(dir / c.folder);

        EXPECT_FALSE(persist_notes(sample_notes(), paths)) << c.folder;
        EXPECT_EQ(read_bytes(paths.notes), R"([{"id": 1}])") << c.folder;
        if (dir / c.folder != paths.backup) {
            EXPECT_EQ(read_bytes(paths.backup), R"([{"id": 0}])") << c.folder;
        }
        // Tests for a regular file rather than for existence, because in the first case a folder
        // made by the test sits at this path.
        EXPECT_FALSE(fs::is_regular_file(paths.tmp)) << c.folder;
        // One entry means the old list is still being read; sample_notes would give four.
        EXPECT_EQ(load_notes(paths).size(), 1u) << c.folder;
    }
}

// The folder has a file in it to show that its contents survive. The backup must also stay as it
// was, since there is no earlier notes file to copy into it.
TEST(PersistNotes, NotesFileThatIsAFolderIsNotReplaced) {
    ScratchDir dir;
    const NotePaths paths = NotePaths::in(dir.path());
    fs::create_directory(paths.notes);
    write_bytes(paths.notes / "inside", "x");
    write_bytes(paths.backup, "[]");
    EXPECT_FALSE(persist_notes(sample_notes(), paths));
    EXPECT_EQ(read_bytes(paths.notes / "inside"), "x");
    EXPECT_EQ(read_bytes(paths.backup), "[]");
}

// Removed or renamed while the program runs: the save makes it again and lands there.
TEST(PersistNotes, MissingDataFolderIsMadeAgain) {
    ScratchDir dir;
    const NotePaths paths = NotePaths::in(dir / "gone");
    EXPECT_TRUE(persist_notes(sample_notes(), paths));
    EXPECT_EQ(load_notes(paths), sample_notes());
    EXPECT_FALSE(fs::exists(paths.tmp));
}

// A usable id is a whole number from 1 to 9007199254740991, which is 2^53 - 1, the limit up to
// which a double holds each integer exactly. So 1.0 reads as 1, while 2.5, 0, -4 and 1e16 are
// refused. An id alone is not required to come with well-typed members, but an object without a
// usable id does not open.
TEST(NoteRecords, OpenableNeedsANoteLikeObjectWithAUsableId) {
    struct Case {
        const char* json;
        bool openable;
        long long id;
    };
    const Case cases[] = {
        {R"({"id": 1})", true, 1},
        {R"({"text": "", "id": 3, "todos": [], "mode": "x", "style": "nope", "color": "c",
             "pinned": false, "x": -2147483648, "y": 2147483647, "w": 0, "h": -5, "other": null})",
         true, 3},
        {R"({"id": 2, "todos": [{}, {"text": "a"}, {"done": true, "extra": 1}]})", true, 2},
        {R"({"id": 9007199254740991})", true, 9007199254740991},
        {R"([{"id": 1}])", false, 0},
        {R"("note")", false, 0},
        {R"(null)", false, 0},
        {R"({"text": "no id"})", false, 0},
        {R"({})", false, 0},
        {R"({"other": 1})", false, 0},
        {R"({"id": "1"})", false, 0},
        {R"({"id": 1.0})", true, 1},
        {R"({"id": 9007199254740991.0})", true, 9007199254740991},
        {R"({"id": 2.5})", false, 0},
        {R"({"id": 1e16})", false, 0},
        {R"({"id": 0})", false, 0},
        {R"({"id": -4})", false, 0},
        {R"({"id": 9007199254740992})", false, 0},
        {R"({"id": 18446744073709551615})", false, 0},
        // Members of other types are read as the note shows them.
        {R"({"id": 1, "text": null})", true, 1},
        {R"({"id": 1, "text": ["a"]})", true, 1},
        {R"({"id": 1, "todos": {}})", true, 1},
        {R"({"id": 1, "todos": ["a"]})", true, 1},
        {R"({"id": 1, "todos": [{"text": 1}]})", true, 1},
        {R"({"id": 1, "todos": [{"text": "a", "done": 1}]})", true, 1},
        {R"({"id": 1, "mode": 0})", true, 1},
        {R"({"id": 1, "style": false})", true, 1},
        {R"({"id": 1, "color": {}})", true, 1},
        {R"({"id": 1, "pinned": 1})", true, 1},
        {R"({"id": 1, "x": "10"})", true, 1},
        {R"({"id": 1, "x": null})", true, 1},
        // Numbers of any kind and size: the window rounds them and keeps to the screens.
        {R"({"id": 1, "x": 170.0, "y": 1.5, "w": 1.7e2, "h": -0.0})", true, 1},
        {R"({"id": 1, "w": 2147483648, "h": -2147483649, "x": 1e300, "y": -1e300})", true, 1},
    };
    for (const Case& c : cases) {
        const Json entry = Json::parse(c.json);
        EXPECT_EQ(record_is_openable(entry), c.openable) << c.json;
        // record_id gives 0 for anything unusable, which cannot be mistaken for an id because 0
        // itself is refused.
        EXPECT_EQ(record_id(entry), c.id) << c.json;
    }
}

// Seven entries give three notes: ids 4, 2 and 6. The later entries with 4 and 2 are skipped, even
// though the first 4 has a "text" that is a number. Skipped entries stay in the list;
// give_fresh_ids is what would give them ids of their own.
TEST(NoteRecords, FirstEntryWithAnIdClaimsItAndNextIdFollowsTheLargest) {
    NoteList notes;
    for (const char* json :
         {R"({"id": 4, "text": 1})", R"({"id": 4})", R"({"id": 2})", R"({"text": "no id"})",
          R"({"id": 2, "x": 5})", R"({"id": 6})", R"(17)"}) {
        notes.push_back(Json::parse(json));
    }
    const std::vector<NoteRecord*> open = records_to_open(notes);
    ASSERT_EQ(open.size(), 3u);
    // Comparing addresses shows that the pointers lead into the list itself, so an edit through
    // them reaches what is saved. They hold only as long as those entries stay in the list.
    EXPECT_EQ(open[0], &notes.front());
    EXPECT_EQ(open[1], &*std::next(notes.begin(), 2)); // the first "id" 2, not a copy
    EXPECT_EQ(open[2], &*std::next(notes.begin(), 5));
    // The largest id is 6, so the next is 7; the bare number 17 is an entry without an id and does
    // not count.
    EXPECT_EQ(next_note_id(notes), 7);
    EXPECT_EQ(next_note_id({}), 1);
    // Negative and absent ids do not pull the result below 1, the smallest usable id.
    EXPECT_EQ(next_note_id({Json::parse(R"({"id": -8})"), Json::object()}), 1);
}
