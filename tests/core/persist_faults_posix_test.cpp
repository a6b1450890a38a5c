// Saves against real write faults: each refused save leaves the earlier files as they
// were, and the first save after the fault is gone writes the whole list.
#include "core/store/notes_store.h"
#include "core/store/stored_text.h"
#include "scratch_dir.h"
#include "write_faults_posix.h"

#include <gtest/gtest.h>

#include <string>

using namespace pindrel;
using pindrel::testing::ImmutableFile;
using pindrel::testing::read_bytes;
using pindrel::testing::ReadOnlyFolder;
using pindrel::testing::ScratchDir;
using pindrel::testing::SmallDisk;

namespace fs = std::filesystem;

namespace {

// Two completed saves, then a third whose text is much longer than the earlier ones.
class Saves {
public:
    explicit Saves(const fs::path& data_dir) : paths(NotePaths::in(data_dir)) {
        notes.push_back(Json::parse(R"({"id": 1, "text": "first", "future": [1]})"));
        EXPECT_TRUE(persist_notes(notes, paths));
        first = to_stored_text(notes);
        notes.push_back(Json::parse(R"({"id": 2, "mode": "todo", "todos": [{"text": "买菜"}]})"));
        EXPECT_TRUE(persist_notes(notes, paths));
        second = to_stored_text(notes);
        notes.front()["text"] = std::string(64 * 1024, 'n') + "\n一二三";
        third = to_stored_text(notes);
    }

    // The save is refused; the notes file still holds the last completed save, and the
    // backup the one before (or, when the refusal came after the copy, that same save).
    void expect_refused(bool backup_may_renew) const {
        EXPECT_FALSE(persist_notes(notes, paths));
        EXPECT_EQ(read_bytes(paths.notes), second);
        const std::string backup = read_bytes(paths.backup);
        EXPECT_TRUE(backup == first || (backup_may_renew && backup == second)) << backup.size();
        EXPECT_EQ(to_stored_text(load_notes(paths)), second);
    }

    void expect_written() const {
        EXPECT_TRUE(persist_notes(notes, paths));
        EXPECT_EQ(read_bytes(paths.notes), third);
        EXPECT_EQ(read_bytes(paths.backup), second);
        EXPECT_FALSE(fs::exists(paths.tmp));
        EXPECT_EQ(to_stored_text(load_notes(paths)), third);
    }

    NotePaths paths;
    NoteList notes;
    std::string first, second, third;
};

} // namespace

TEST(PersistFaults, ReadOnlyDataFolder) {
    ScratchDir dir;
    Saves saves(dir.path());
    ReadOnlyFolder fault(dir.path());
    if (!fault.unavailable.empty()) {
        GTEST_SKIP() << fault.unavailable;
    }
    saves.expect_refused(false);
    EXPECT_FALSE(fs::exists(saves.paths.tmp));
    fault.lift();
    saves.expect_written();
}

TEST(PersistFaults, FolderInPlaceOfTheTemporaryFile) {
    ScratchDir dir;
    Saves saves(dir.path());
    fs::create_directory(saves.paths.tmp);
    saves.expect_refused(false);
    EXPECT_TRUE(fs::is_directory(saves.paths.tmp));
    fs::remove(saves.paths.tmp);
    saves.expect_written();
}

TEST(PersistFaults, FullDisk) {
    ScratchDir dir;
    fs::create_directory(dir / "disk");
    SmallDisk disk(dir / "disk", "1m");
    if (!disk.unavailable.empty()) {
        GTEST_SKIP() << disk.unavailable;
    }
    Saves saves(dir / "disk");
    ASSERT_TRUE(disk.fill());
    saves.expect_refused(false);
    disk.drain();
    saves.expect_written();
}

// There is room for the new text but not for a copy of the previous file: the backup
// takes no room (the previous file itself becomes it), so the save goes through.
TEST(PersistFaults, FullDiskWithRoomForTheNewTextOnly) {
    ScratchDir dir;
    fs::create_directory(dir / "disk");
    SmallDisk disk(dir / "disk", "1m");
    if (!disk.unavailable.empty()) {
        GTEST_SKIP() << disk.unavailable;
    }
    Saves saves(dir / "disk");
    // The previous file grows large, the next one is short again.
    saves.notes.front()["text"] = std::string(200 * 1024, 'p');
    ASSERT_TRUE(persist_notes(saves.notes, saves.paths));
    const std::string large = read_bytes(saves.paths.notes);
    saves.notes.front()["text"] = "short";
    ASSERT_TRUE(disk.fill());
    fs::resize_file(dir / "disk" / "filler", fs::file_size(dir / "disk" / "filler") - 64 * 1024);

    EXPECT_TRUE(persist_notes(saves.notes, saves.paths));
    EXPECT_EQ(read_bytes(saves.paths.notes), to_stored_text(saves.notes));
    EXPECT_EQ(read_bytes(saves.paths.backup), large);
    EXPECT_FALSE(fs::exists(saves.paths.backup_tmp));
    EXPECT_EQ(load_notes(saves.paths).front()["text"], "short");
}

// The system refuses to replace the notes file: the backup is already renewed, the rename
// fails, and the notes file keeps the last save.
TEST(PersistFaults, RenameRefused) {
    ScratchDir dir;
    Saves saves(dir.path());
    ImmutableFile fault(saves.paths.notes);
    if (!fault.unavailable.empty()) {
        GTEST_SKIP() << fault.unavailable;
    }
    saves.expect_refused(true);
    // The whole temporary file goes too: it would only take room.
    EXPECT_FALSE(fs::exists(saves.paths.tmp));
    fault.lift();
    saves.expect_written();
}
