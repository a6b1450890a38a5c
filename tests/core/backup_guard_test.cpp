#include "app/notes_store.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

using namespace pindrel;
using pindrel::testing::read_bytes;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

// A notes file that cannot be read must not replace the backup the notes came from:
// the next save failing half-way would otherwise leave two unreadable files.
TEST(BackupGuard, UnreadableNotesFileNeverReplacesTheBackup) {
    ScratchDir dir;
    const NotePaths paths = NotePaths::in(dir.path());
    write_bytes(paths.notes, "[{\"id\": 1,"); // truncated
    write_bytes(paths.backup, "[\r\n  {\r\n    \"id\": 7\r\n  }\r\n]");

    bool notes_good = true;
    NoteList notes = load_notes(paths, &notes_good);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_FALSE(notes_good);
    const std::string backup_before = read_bytes(paths.backup);

    notes.front()["text"] = "first";
    ASSERT_TRUE(persist_notes(notes, paths, false, notes_good));
    EXPECT_EQ(read_bytes(paths.backup), backup_before);
    EXPECT_EQ(load_notes(paths, &notes_good).front()["text"], "first");
    EXPECT_TRUE(notes_good);

    // Once a save went through, saves renew the backup as usual.
    notes.front()["text"] = "later";
    ASSERT_TRUE(persist_notes(notes, paths, false, true));
    EXPECT_EQ(load_notes(paths).front()["text"], "later");
    EXPECT_NE(read_bytes(paths.backup).find("first"), std::string::npos);
}
