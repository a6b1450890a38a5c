// The data folder removed while the program runs, and writes that fail part-way: the
// next save makes the folder again, and no failed write leaves its temporary file.
#include "core/store/closed_notes.h"
#include "core/store/notes_store.h"
#include "core/store/stored_text.h"
#include "records.h"
#include "scratch_dir.h"
#include "write_faults_posix.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

using namespace pindrel;
using pindrel::testing::one_note;
using pindrel::testing::read_bytes;
using pindrel::testing::ScratchDir;
using pindrel::testing::SmallDisk;

namespace fs = std::filesystem;

namespace {

mode_t mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

} // namespace

TEST(LostFolder, RemovedOrRenamedTheNextSavesMakeItAgain) {
    for (const bool renamed : {false, true}) {
        ScratchDir dir;
        const fs::path data = dir / "Pindrel";
        fs::create_directories(data);
        NotesFile file(NotePaths::in(data));
        ClosedNotes closed(data);
        ASSERT_TRUE(file.save(one_note("before")));
        ASSERT_TRUE(closed.add(Json{{"id", 2}, {"text", "closed"}}, "2027-01-01T10:00:00"));
        if (renamed) {
            fs::rename(data, dir / "Pindrel.old");
        } else {
            fs::remove_all(data);
        }

        ASSERT_TRUE(file.save(one_note("after"))) << renamed;
        EXPECT_EQ(mode_of(data), 0700u) << renamed; // as private as the first one
        EXPECT_EQ(read_bytes(data / "notes.json"), to_stored_text(one_note("after")));
        EXPECT_FALSE(fs::exists(data / "notes.json.tmp"));
        // The closed list too: it writes what it holds into the new folder.
        fs::remove_all(data);
        ASSERT_TRUE(closed.add(Json{{"id", 3}, {"text", "later"}}, "2027-01-01T10:01:00"));
        ClosedNotes reread(data);
        EXPECT_EQ(reread.entries().size(), 2u) << renamed;
    }
}

// A disk that fills: with no room at all the temporary file is made but stays empty; with
// a little room it is cut short. Either way it goes again, so it never keeps the last free
// space, and the notes file keeps the last save.
TEST(LostFolder, AFailedWriteRemovesItsTemporaryFile) {
    for (const std::uintmax_t room : {std::uintmax_t{0}, std::uintmax_t{16 * 1024}}) {
        ScratchDir dir;
        fs::create_directory(dir / "disk");
        SmallDisk disk(dir / "disk", "1m");
        if (!disk.unavailable.empty()) {
            GTEST_SKIP() << disk.unavailable;
        }
        const NotePaths paths = NotePaths::in(dir / "disk");
        ASSERT_TRUE(persist_notes(one_note("kept"), paths));
        ASSERT_TRUE(disk.fill());
        const fs::path filler = dir / "disk" / "filler";
        fs::resize_file(filler, fs::file_size(filler) - room);

        EXPECT_FALSE(persist_notes(one_note(std::string(256 * 1024, 'x')), paths)) << room;
        EXPECT_FALSE(fs::exists(paths.tmp)) << room;
        EXPECT_EQ(read_bytes(paths.notes), to_stored_text(one_note("kept"))) << room;
        disk.drain();
    }
}
