// A notes.json that is a symbolic link the user made (into a synced folder, say): saves
// land in the file it leads to, the link stays, and the backup stays in the data folder.
#include "core/os/durable_file.h"
#include "core/store/notes_store.h"
#include "core/store/stored_text.h"
#include "records.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

using namespace pindrel;
using pindrel::testing::one_note;
using pindrel::testing::read_bytes;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;

namespace {

// The link `at` -> `to`; false where links cannot be made (Windows without the right to
// make them, Wine without reparse points).
bool make_link(const fs::path& to, const fs::path& at) {
    std::error_code ec;
    fs::create_symlink(to, at, ec);
    return !ec;
}

// Everything in `dir` but the files named.
std::vector<std::string> others_in(const fs::path& dir, std::initializer_list<const char*> known) {
    std::vector<std::string> others;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (std::find(known.begin(), known.end(), name) == known.end()) {
            others.push_back(name);
        }
    }
    return others;
}

class LinkedNotes : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(data);
        fs::create_directories(synced);
        write_bytes(target, to_stored_text(one_note("as synced")));
    }

    ScratchDir dir;
    fs::path data = dir / "data";
    fs::path synced = dir / "synced";
    fs::path target = synced / "mine.json";
    NotePaths paths = NotePaths::in(data);
};

} // namespace

TEST_F(LinkedNotes, SavesReplaceTheTargetAndKeepTheLink) {
    if (!make_link(target, paths.notes)) {
        GTEST_SKIP() << "no symbolic links here";
    }
    NotesFile file(paths);
    ASSERT_EQ(file.load().front()["text"], "as synced");
    for (const char* text : {"first", "second"}) {
        ASSERT_TRUE(file.save(one_note(text))) << text;
        EXPECT_TRUE(fs::is_symlink(paths.notes)) << text;
        EXPECT_EQ(fs::read_symlink(paths.notes), target);
        EXPECT_EQ(read_bytes(target), to_stored_text(one_note(text)));
    }
    // The backup is a file of its own in the data folder, holding the save before.
    EXPECT_FALSE(fs::is_symlink(paths.backup));
    EXPECT_EQ(read_bytes(paths.backup), to_stored_text(one_note("first")));
    // Its own saves are no change from outside: nothing set aside, no temporary file left.
    EXPECT_TRUE(others_in(data, {"notes.json", "notes.backup.json"}).empty());
    EXPECT_TRUE(others_in(synced, {"mine.json"}).empty());
    EXPECT_EQ(load_notes(paths).front()["text"], "second");
}

TEST_F(LinkedNotes, AChainOfRelativeLinksIsFollowedToItsEnd) {
    if (!make_link(fs::path("..") / "synced" / "mine.json", data / "middle.json") ||
        !make_link("middle.json", paths.notes)) {
        GTEST_SKIP() << "no symbolic links here";
    }
    EXPECT_TRUE(fs::equivalent(platform::followed_link(paths.notes), target));
    ASSERT_TRUE(persist_notes(one_note("through two links"), paths));
    EXPECT_TRUE(fs::is_symlink(paths.notes));
    EXPECT_TRUE(fs::is_symlink(data / "middle.json"));
    EXPECT_EQ(read_bytes(target), to_stored_text(one_note("through two links")));
}

// The temporary name beside the target is created anew, never written through whatever
// sits there.
TEST_F(LinkedNotes, ALinkAtTheTargetsTemporaryNameIsNotFollowed) {
    const fs::path bystander = dir / "bystander.txt";
    write_bytes(bystander, "untouched");
    fs::path tmp = target;
    tmp += ".tmp";
    if (!make_link(target, paths.notes) || !make_link(bystander, tmp)) {
        GTEST_SKIP() << "no symbolic links here";
    }
    ASSERT_TRUE(persist_notes(one_note("saved"), paths));
    EXPECT_EQ(read_bytes(bystander), "untouched");
    EXPECT_EQ(read_bytes(target), to_stored_text(one_note("saved")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp)));
}

// A link into a folder that is gone (a drive not mounted): the save fails and the link
// stays, rather than a file taking its place and the notes leaving the synced copy.
TEST_F(LinkedNotes, ALinkIntoAMissingFolderFailsTheSaveAndStays) {
    const fs::path gone = dir / "unmounted" / "mine.json";
    if (!make_link(gone, paths.notes)) {
        GTEST_SKIP() << "no symbolic links here";
    }
    EXPECT_FALSE(persist_notes(one_note("nowhere"), paths));
    EXPECT_TRUE(fs::is_symlink(paths.notes));
    EXPECT_FALSE(fs::exists(dir / "unmounted"));
    EXPECT_TRUE(others_in(data, {"notes.json"}).empty());
}

TEST(FollowedLink, APlainFileOrAMissingNameIsItself) {
    ScratchDir dir;
    write_bytes(dir / "plain.json", "[]");
    EXPECT_EQ(platform::followed_link(dir / "plain.json"), dir / "plain.json");
    EXPECT_EQ(platform::followed_link(dir / "missing.json"), dir / "missing.json");
}
