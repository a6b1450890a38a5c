/*
 * Checks where app_data_dir and platform::state_folder place their folders on a POSIX system,
 * driven by environment variables set for the length of a block. APPDATA comes first, then an
 * absolute XDG_DATA_HOME, then .local/share under HOME, and the data folder is created on the way.
 * The DataFolderMove tests start with a filled ~/Pindrel and check that it moves whole into the
 * data home or, when it cannot, stays in use where it is. Their blocks share one old folder, so
 * each has to leave it as it found it.
 */
#include "core/os/data_home.h"
#include "core/store/paths.h"
#include "scoped_env_posix.h"
#include "scratch_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

using namespace pindrel;
using pindrel::testing::read_bytes;
using pindrel::testing::ScopedEnv;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;

TEST(Paths, DataFolderIsInAppDataElseTheDataHomeAndIsCreatedEachTime) {
    ScratchDir dir;
    {
        const ScopedEnv appdata("APPDATA", (dir / "roaming" / "deep").c_str());
        const ScopedEnv home("HOME", (dir / "home").c_str());
        EXPECT_EQ(app_data_dir(), dir / "roaming" / "deep" / "Pindrel");
        EXPECT_TRUE(fs::is_directory(dir / "roaming" / "deep" / "Pindrel"));
        // HOME is set but must stay untouched while APPDATA names a place.
        EXPECT_FALSE(fs::exists(dir / "home"));
        // Deleting the tree between two calls shows that the folder is made on each call and not
        // remembered from the first.
        fs::remove_all(dir / "roaming");
        EXPECT_EQ(app_data_dir(), dir / "roaming" / "deep" / "Pindrel"); // made again
        EXPECT_TRUE(fs::is_directory(dir / "roaming" / "deep" / "Pindrel"));
    }
    struct Case {
        // Null stands for an unset variable and "" for one set to nothing; the table expects the
        // same folder for both.
        const char* appdata;
        const char* xdg_data;
        fs::path expected;
    };
    // Needs a name of its own, because the table keeps the raw pointer from xdg.c_str() and a
    // temporary path would be gone by the time it is read.
    const fs::path xdg = dir / "xdg";
    const Case cases[] = {
        {nullptr, nullptr, dir / "home" / ".local/share/Pindrel"},
        {"", "", dir / "home" / ".local/share/Pindrel"},
        {nullptr, "relative/data", dir / "home" / ".local/share/Pindrel"}, // ignored
        {nullptr, xdg.c_str(), xdg / "Pindrel"},
    };
    for (const Case& c : cases) {
        const ScopedEnv appdata("APPDATA", c.appdata);
        const ScopedEnv data("XDG_DATA_HOME", c.xdg_data);
        const ScopedEnv home("HOME", (dir / "home").c_str());
        EXPECT_EQ(app_data_dir(), c.expected) << (c.xdg_data ? c.xdg_data : "(unset)");
        EXPECT_TRUE(fs::is_directory(c.expected));
        // The folder is for its owner alone, mode 0700. The mask drops bits outside the permission
        // set before comparing.
        EXPECT_EQ(fs::status(c.expected).permissions() & fs::perms::all, fs::perms::owner_all);
    }
}

// The last part is "pindrel" in lower case here, unlike "Pindrel" for the data folder, which
// matters on a case-sensitive file system.
TEST(Paths, StateFolderIsTheXdgStateHome) {
    ScratchDir dir;
    const ScopedEnv home("HOME", (dir / "home").c_str());
    {
        const ScopedEnv state("XDG_STATE_HOME", nullptr);
        EXPECT_EQ(platform::state_folder(), dir / "home" / ".local/state/pindrel");
    }
    const ScopedEnv state("XDG_STATE_HOME", (dir / "state").c_str());
    EXPECT_EQ(platform::state_folder(), dir / "state" / "pindrel");
}

// Three ways to fail: the parent is a file, a file has the folder's own name, or no variable names
// a place. Each gives an empty optional rather than a path that cannot be used.
TEST(Paths, DataFolderThatCannotBeMadeGivesNothing) {
    ScratchDir dir;
    write_bytes(dir / "file", "x");
    {
        const ScopedEnv appdata("APPDATA", (dir / "file").c_str());
        EXPECT_FALSE(app_data_dir().has_value());
    }
    {
        write_bytes(dir / "Pindrel", "a file where the folder belongs");
        const ScopedEnv appdata("APPDATA", dir.path().c_str());
        EXPECT_FALSE(app_data_dir().has_value());
    }
    {
        const ScopedEnv appdata("APPDATA", nullptr);
        const ScopedEnv data("XDG_DATA_HOME", nullptr);
        const ScopedEnv home("HOME", nullptr);
        EXPECT_FALSE(app_data_dir().has_value());
    }
}

// The folder of earlier versions, ~/Pindrel, with notes of every kind in it.
class DataFolderMove : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(old_dir);
        // Sets mode 0700 whatever the umask, so the check after the move can tell that the mode
        // was kept.
        fs::permissions(old_dir, fs::perms::owner_all);
        for (const auto& [name, bytes] : FILES)
            write_bytes(old_dir / name, bytes);
    }
    void expect_files_in(const fs::path& folder) const {
        for (const auto& [name, bytes] : FILES)
            EXPECT_EQ(read_bytes(folder / name), bytes) << folder / name;
    }

    // The last entry gives its length, 8, because a string_view made from the pointer alone would
    // stop at the leading NUL and be empty.
    static constexpr std::pair<const char*, std::string_view> FILES[] = {
        {"notes.json", "[{\"id\":1,\"text\":\"\xe6\x98\xa5\xe7\x9c\xa0 keep me\"}]\r\n"},
        {"notes.backup.json", "[]"},
        {"config.json", "{\"style\":\"glass\"}"},
        {"notes.closed.json", std::string_view("\0binary\xff", 8)},
    };
    // Must be declared before the paths below: members are initialized in declaration order, and
    // those are built from dir.
    ScratchDir dir;
    fs::path home = dir / "home";
    fs::path old_dir = home / "Pindrel";
    fs::path xdg = dir / "xdg-data";
    fs::path target = xdg / "Pindrel";
};

// An empty target folder must not count as data already in place, so both rounds expect the same
// move.
TEST_F(DataFolderMove, TheFirstStartMovesTheOldFolderWholeIntoTheDataHome) {
    for (const bool empty_target_exists : {false, true}) {
        SCOPED_TRACE(empty_target_exists ? "an empty target folder" : "no target folder");
        if (empty_target_exists)
            fs::create_directories(target);
        const ScopedEnv appdata("APPDATA", nullptr);
        const ScopedEnv data("XDG_DATA_HOME", xdg.c_str());
        const ScopedEnv home_env("HOME", home.c_str());
        EXPECT_EQ(app_data_dir(), target);
        expect_files_in(target);
        EXPECT_FALSE(fs::exists(old_dir));
        // The folder keeps its mode, and a second start finds it in place.
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_EQ(app_data_dir(), target);
        // The old folder is gone by now, so the rename can put it back. Removing xdg then clears
        // the data home for the next round.
        fs::rename(target, old_dir); // the next round starts from the old place again
        fs::remove_all(xdg);
    }
}

TEST_F(DataFolderMove, AFolderThatCannotBeMovedIsUsedWhereItIs) {
    const ScopedEnv appdata("APPDATA", nullptr);
    const ScopedEnv home_env("HOME", home.c_str());
    {
        SCOPED_TRACE("the target already holds notes");
        // With notes in both places neither set may be overwritten or merged, so the old folder
        // stays in use and id 9 stays in the target.
        fs::create_directories(target);
        write_bytes(target / "notes.json", "[{\"id\":9}]");
        const ScopedEnv data("XDG_DATA_HOME", xdg.c_str());
        EXPECT_EQ(app_data_dir(), old_dir);
        expect_files_in(old_dir);
        EXPECT_EQ(read_bytes(target / "notes.json"), "[{\"id\":9}]");
    }
    {
        SCOPED_TRACE("the data home cannot be made: a file sits at its name");
        write_bytes(dir / "a-file", "x");
        const ScopedEnv data("XDG_DATA_HOME", (dir / "a-file").c_str());
        EXPECT_EQ(app_data_dir(), old_dir);
        expect_files_in(old_dir);
    }
    {
        SCOPED_TRACE("a link the user made");
        // The real folder moves to "synced" and a link takes its place. The link has to remain a
        // link, as moving it would change a layout the user set up.
        fs::rename(old_dir, dir / "synced");
        fs::create_directory_symlink(dir / "synced", old_dir);
        const ScopedEnv data("XDG_DATA_HOME", (dir / "other-xdg").c_str());
        EXPECT_EQ(app_data_dir(), old_dir);
        EXPECT_TRUE(fs::is_symlink(old_dir));
        expect_files_in(old_dir);
        // remove deletes the link and not the folder behind it, so the rename can then restore the
        // real folder for the next block.
        fs::remove(old_dir);
        fs::rename(dir / "synced", old_dir);
    }
    {
        SCOPED_TRACE("an earlier version runs in it, holding its lock file");
        const int lock = ::open((old_dir / ".pindrel.lock").c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(lock, 0);
        // flock belongs to the open file description, so a lock held here also conflicts with a
        // separate open in the same process. LOCK_NB makes a lock that is already taken fail the
        // test instead of hanging it.
        ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);
        const ScopedEnv data("XDG_DATA_HOME", (dir / "running-xdg").c_str());
        EXPECT_EQ(app_data_dir(), old_dir);
        expect_files_in(old_dir);
        ::close(lock);
        // The next block expects the old folder without a lock file.
        fs::remove(old_dir / ".pindrel.lock");
    }
    if (::geteuid() != 0) { // root may write into any folder
        SCOPED_TRACE("the home folder is read-only");
        // Renaming an entry out of a folder needs write permission on that folder. The target lies
        // outside home, so it is the old place that prevents the move.
        fs::permissions(home, fs::perms::owner_read | fs::perms::owner_exec);
        const ScopedEnv data("XDG_DATA_HOME", (dir / "third-xdg").c_str());
        EXPECT_EQ(app_data_dir(), old_dir);
        // Write permission comes back so that entries under home can be changed or removed again.
        fs::permissions(home, fs::perms::owner_all);
        expect_files_in(old_dir);
    }
}

// APPDATA decides the folder without a move: the old notes stay in ~/Pindrel and nothing is
// created in the data home.
TEST_F(DataFolderMove, AppDataSetExplicitlyStillWins) {
    const ScopedEnv appdata("APPDATA", (dir / "appdata").c_str());
    const ScopedEnv data("XDG_DATA_HOME", xdg.c_str());
    const ScopedEnv home_env("HOME", home.c_str());
    EXPECT_EQ(app_data_dir(), dir / "appdata" / "Pindrel");
    expect_files_in(old_dir);
    EXPECT_FALSE(fs::exists(target));
}
