#include "core/store/notes_store.h"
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

    NotesFile file(paths);
    NoteList notes = file.load();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(file.notes_reading(), Reading::unreadable);
    const std::string backup_before = read_bytes(paths.backup);

    notes.front()["text"] = "first";
    ASSERT_TRUE(file.save(notes, false));
    EXPECT_EQ(read_bytes(paths.backup), backup_before);
    NotesFile again(paths);
    EXPECT_EQ(again.load().front()["text"], "first");
    EXPECT_EQ(again.notes_reading(), Reading::faithful);

    // Once a save went through, saves renew the backup as usual.
    notes.front()["text"] = "later";
    ASSERT_TRUE(file.save(notes, false));
    EXPECT_EQ(load_notes(paths).front()["text"], "later");
    EXPECT_NE(read_bytes(paths.backup).find("first"), std::string::npos);
}
