// Bad notes files, with and without a good backup: what opens, what the next save writes,
// and that the bytes the save replaced are set aside, byte for byte.
#include "core/store/notes_store.h"
#include "core/store/stored_text.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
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

// The files of the folder whose names start with `prefix`, e.g. "notes.unreadable-".
std::vector<fs::path> kept(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".json") && name.find('-') != name.npos) {
            files.push_back(e.path());
        }
    }
    return files;
}

std::vector<long long> open_ids(NoteList& notes) {
    std::vector<long long> ids;
    for (const NoteRecord* r : records_to_open(notes)) {
        ids.push_back(record_id(*r));
    }
    return ids;
}

const std::string BACKUP =
    "[\r\n  {\r\n    \"id\": 7,\r\n    \"text\": \"from the backup\"\r\n  }\r\n]";

} // namespace

TEST(NotesFile, BadFilesOpenWhatCanBeReadAndKeepTheirBytes) {
    struct Case {
        const char* what;
        std::string notes;
        Reading how;
        std::vector<long long> ids;      // opened without a backup; empty: the backup's notes
        const char* text_of_1 = nullptr; // how note 1's text reads, when it opens
    };
    const Case cases[] = {
        {"huge integer",
         R"([{"id": 1, "text": "一", "rev": 18446744073709551616}, {"id": 2}])",
         Reading::repaired,
         {1, 2},
         "一"},
        {"duplicate key",
         R"([{"id": 1, "text": "old", "text": "new"}, {"id": 2}])",
         Reading::repaired,
         {1, 2},
         "new"},
        {"lone surrogate",
         R"([{"id": 1, "text": "a\ud800b"}, {"id": 2}])",
         Reading::repaired,
         {1, 2},
         "a\xEF\xBF\xBD"
         "b"},
        {"malformed entry beside good ones",
         R"([{"id": 1, "text": 5}, "x", {"id": 2, "rev": -18446744073709551616}, {"id": 3}])",
         Reading::repaired,
         {1, 2, 3}},
        {"Latin-1 byte",
         "[{\"id\": 1, \"text\": \"caf\xE9\"}, {\"id\": 2}]",
         Reading::repaired,
         {1, 2},
         "café"},
        {"broken syntax", R"([{"id": 1, "text": "a"}, {"id": 2,)", Reading::unreadable, {}},
        {"object at the top", R"({"id": 1, "text": "a"})", Reading::unreadable, {}},
    };
    for (const Case& c : cases) {
        for (const bool with_backup : {true, false}) {
            const std::string what = c.what + " "s + (with_backup ? "with" : "without") + " backup";
            ScratchDir dir;
            const NotePaths paths = NotePaths::in(dir.path());
            write_bytes(paths.notes, c.notes);
            if (with_backup) {
                write_bytes(paths.backup, BACKUP);
            }
            NotesFile file(paths);
            NoteList notes = file.load();
            EXPECT_EQ(file.notes_reading(), c.how) << what;
            const bool from_backup = c.ids.empty();
            const std::vector<long long> expected =
                from_backup ? (with_backup ? std::vector<long long>{7} : std::vector<long long>{})
                            : c.ids;
            EXPECT_EQ(open_ids(notes), expected) << what;
            if (c.text_of_1) {
                EXPECT_EQ(notes.front()["text"], c.text_of_1) << what;
            }
            EXPECT_TRUE(kept(dir.path(), "notes.").size() == 0) << what; // reading writes nothing

            // The next save writes what was read, and keeps the replaced bytes aside.
            ASSERT_TRUE(file.save(notes, false)) << what;
            EXPECT_EQ(read_bytes(paths.notes), to_stored_text(notes)) << what;
            const auto copies = kept(dir.path(), "notes.unreadable-");
            ASSERT_EQ(copies.size(), 1u) << what;
            EXPECT_EQ(read_bytes(copies.front()), c.notes) << what;
            // The backup keeps the notes the program restored from.
            if (from_backup) {
                EXPECT_EQ(fs::exists(paths.backup), with_backup) << what;
                if (with_backup) {
                    EXPECT_EQ(read_bytes(paths.backup), BACKUP) << what;
                }
            } else {
                EXPECT_EQ(read_bytes(paths.backup), c.notes) << what;
            }

            // What was saved reads back as saved; later saves keep nothing more.
            NotesFile again(paths);
            EXPECT_EQ(again.load(), notes) << what;
            EXPECT_EQ(again.notes_reading(), Reading::faithful) << what;
            notes.push_back(Json::parse(R"({"id": 9})"));
            ASSERT_TRUE(file.save(notes, false)) << what;
            EXPECT_EQ(kept(dir.path(), "notes.").size(), 1u) << what;
        }
    }
}

TEST(NotesFile, GoodFileIsNeverKeptAside) {
    ScratchDir dir;
    const NotePaths paths = NotePaths::in(dir.path());
    write_bytes(paths.notes, "\xEF\xBB\xBF[{\"id\": 1, \"x\": 2.5E3}]"); // only written differently
    NotesFile file(paths);
    NoteList notes = file.load();
    EXPECT_EQ(file.notes_reading(), Reading::faithful);
    for (int i = 0; i < 3; ++i) {
        notes.front()["text"] = std::string(static_cast<size_t>(i), 'a');
        ASSERT_TRUE(file.save(notes, false));
    }
    EXPECT_TRUE(kept(dir.path(), "notes.").empty());
    // A new time on the same bytes (a backup tool, `touch`) is no change either.
    fs::last_write_time(paths.notes, fs::last_write_time(paths.notes) - std::chrono::hours(1));
    ASSERT_TRUE(file.save(notes, false));
    EXPECT_TRUE(kept(dir.path(), "notes.").empty());
}

TEST(NotesFile, UnreadableBackupIsKeptBeforeItIsReplaced) {
    ScratchDir dir;
    const NotePaths paths = NotePaths::in(dir.path());
    const std::string bad = R"([{"id": 4, "id": 5}])";
    write_bytes(paths.backup, bad); // no notes.json: the backup is read, with a repair
    NotesFile file(paths);
    NoteList notes = file.load();
    EXPECT_EQ(open_ids(notes), std::vector<long long>{5});
    ASSERT_TRUE(file.save(notes, false)); // makes notes.json; the backup stays
    EXPECT_EQ(read_bytes(paths.backup), bad);
    ASSERT_TRUE(file.save(notes, false)); // renews the backup: its bytes go aside first
    const auto copies = kept(dir.path(), "notes.backup.unreadable-");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(read_bytes(copies.front()), bad);
    EXPECT_EQ(read_bytes(paths.backup), to_stored_text(notes));
}

// Another program (an editor, a sync tool) replaced notes.json while the notes were open.
TEST(NotesFile, VersionFromOutsideIsKeptBeforeTheNextSave) {
    struct Case {
        const char* what;
        std::string outside;
        bool same_time;     // the outside version also carries the old file's time
        bool moved = false; // written beside it and renamed over it, as editors and sync tools do
    };
    NoteList mine;
    mine.push_back(Json::parse(R"({"id": 1, "text": "mine"})"));
    const std::string written = to_stored_text(mine);
    std::string same_size = written;
    same_size.replace(same_size.find("mine"), 4, "hers");
    const Case cases[] = {
        {"longer", R"([{"id": 1, "text": "from the other computer"}, {"id": 2}])", false},
        {"unreadable", "[{\"id\": 1,", false},
        {"same size", same_size, false},
        {"same size and time", same_size, true},
        {"same size and time, moved in place", same_size, true, true},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        const NotePaths paths = NotePaths::in(dir.path());
        NotesFile file(paths);
        ASSERT_TRUE(file.load().empty());
        ASSERT_TRUE(file.save(mine, false)) << c.what;
        ASSERT_TRUE(file.save(mine, false)) << c.what; // the backup now holds `written` too
        const auto time = fs::last_write_time(paths.notes);
        const fs::path outside = c.moved ? dir / "notes.json.sync" : paths.notes;
        write_bytes(outside, c.outside);
        if (c.same_time) {
            fs::last_write_time(outside, time);
        }
        if (c.moved) {
            fs::rename(outside, paths.notes);
        }
        NoteList next = mine;
        next.front()["text"] = "typed";
        ASSERT_TRUE(file.save(next, false)) << c.what;
        EXPECT_EQ(read_bytes(paths.notes), to_stored_text(next)) << c.what;
        const auto copies = kept(dir.path(), "notes.changed-");
        ASSERT_EQ(copies.size(), 1u) << c.what;
        EXPECT_EQ(read_bytes(copies.front()), c.outside) << c.what;
        // Not made the backup: that stays the program's own last save.
        EXPECT_EQ(read_bytes(paths.backup), written) << c.what;
        ASSERT_TRUE(file.save(next, false)) << c.what;
        EXPECT_EQ(kept(dir.path(), "notes.").size(), 1u) << c.what;
    }
}

TEST(NotesFile, FileThatAppearedOrWentIsHandledWithoutLoss) {
    ScratchDir dir;
    const NotePaths paths = NotePaths::in(dir.path());
    NotesFile file(paths);
    NoteList notes = file.load();
    notes.push_back(Json::parse(R"({"id": 1})"));
    // Put there after the start, while there was none.
    write_bytes(paths.notes, "[]");
    ASSERT_TRUE(file.save(notes, false));
    const auto copies = kept(dir.path(), "notes.changed-");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(read_bytes(copies.front()), "[]");
    // Removed by someone: nothing to keep, the save goes on.
    fs::remove(paths.notes);
    ASSERT_TRUE(file.save(notes, false));
    EXPECT_EQ(kept(dir.path(), "notes.").size(), 1u);
    EXPECT_EQ(load_notes(paths), notes);
}

TEST(NoteIds, NewIdsStayUsableAndAreNeverGivenTwice) {
    EXPECT_EQ(new_note_id(1, {}), 1);
    EXPECT_EQ(new_note_id(8, {1, 7}), 8);
    EXPECT_EQ(new_note_id(MAX_NOTE_ID, {1}), MAX_NOTE_ID);
    // Past the largest usable id: the smallest one not taken.
    EXPECT_EQ(new_note_id(MAX_NOTE_ID + 1, {MAX_NOTE_ID}), 1);
    EXPECT_EQ(new_note_id(MAX_NOTE_ID + 1, {1, 2, 4, MAX_NOTE_ID}), 3);
    EXPECT_EQ(new_note_id(MAX_NOTE_ID + 1, {2, 1, 3}), 4);
}
