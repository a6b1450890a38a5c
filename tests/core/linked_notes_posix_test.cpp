// Links that only POSIX systems follow: one whose target is still to be made, and loops.
#include "core/os/durable_file.h"
#include "core/store/notes_store.h"
#include "core/store/stored_text.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

using namespace pindrel;
using pindrel::testing::read_bytes;
using pindrel::testing::ScratchDir;

namespace fs = std::filesystem;

TEST(LinkedNotesPosix, ALinkToAFileNotYetMadeGetsTheFile) {
    ScratchDir dir;
    fs::create_directories(dir / "data");
    // The folder has to exist already: a save makes the missing file, but a link into a missing
    // folder makes it fail.
    fs::create_directories(dir / "synced");
    const NotePaths paths = NotePaths::in(dir / "data");
    fs::create_symlink(dir / "synced" / "new.json", paths.notes);
    NoteList notes;
    notes.push_back(Json{{"id", 4}, {"text", "first save"}});
    ASSERT_TRUE(persist_notes(notes, paths));
    EXPECT_TRUE(fs::is_symlink(paths.notes));
    EXPECT_EQ(read_bytes(dir / "synced" / "new.json"), to_stored_text(notes));
}

TEST(LinkedNotesPosix, ALoopOfLinksIsRefused) {
    ScratchDir dir;
    const NotePaths paths = NotePaths::in(dir.path());
    fs::create_symlink("other.json", paths.notes);
    // Relative targets resolve from the link's own folder, so notes.json leads to other.json and
    // back without end.
    fs::create_symlink("notes.json", dir / "other.json");
    // An empty path is how followed_link reports the loop; a plain missing name comes back as
    // itself.
    EXPECT_TRUE(platform::followed_link(paths.notes).empty());
    NoteList notes;
    notes.push_back(Json{{"id", 1}});
    EXPECT_FALSE(persist_notes(notes, paths));
    // is_symlink looks at the link itself without following it, so this holds only if the refused
    // save put no file in its place.
    EXPECT_TRUE(fs::is_symlink(paths.notes));
}
