// The real program's files on a shared machine: links planted in the data folder lead
// its saves nowhere else, and the folder and its files are for their user alone.
#include "../core/scoped_env_posix.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace pindrel::e2e {
namespace {

const std::string ELSEWHERE = "another user's file, not the program's";

fs::perms mode_of(const fs::path& path) {
    return fs::symlink_status(path).permissions();
}

bool is_regular(const fs::path& path) {
    return fs::symlink_status(path).type() == fs::file_type::regular;
}

TEST(PrivateFiles, LinksPlantedAtTheTemporaryNamesLeaveTheirTargetsUntouched) {
    XServer x;
    Sandbox home;
    const fs::path data = home.data_dir();
    fs::create_directories(data);
    const fs::path notes = data / "notes.json";
    const std::string seed = "[{\"id\": 1, \"text\": \"\"}]";
    write_text(notes, seed);
    const fs::path elsewhere = home.root() / "elsewhere.txt";
    write_text(elsewhere, ELSEWHERE);
    const fs::path nowhere = home.root() / "made-through-a-link";
    fs::create_symlink(elsewhere, data / "notes.json.tmp");
    fs::create_symlink(elsewhere, data / "notes.backup.json.tmp");
    fs::create_symlink(nowhere, data / "config.json.tmp");

    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << app.stderr_text();
    const QPoint click = wins->front().geometry.topLeft() + NOTE_BODY.center();
    ASSERT_EQ(x.click_to_focus(click, wins->front()), 0);
    ASSERT_EQ(x.xdotool({"type", "--delay", "40", "a"}), 0);
    // The delayed save of the key went through both temporary names.
    ASSERT_TRUE(wait_until([&] { return stored_text(notes) == "a"; }))
        << stored_text(notes).value_or("<no text>");
    EXPECT_EQ(read_text(elsewhere), ELSEWHERE);
    EXPECT_TRUE(is_regular(notes));
    EXPECT_TRUE(is_regular(data / "notes.backup.json"));
    EXPECT_EQ(read_text(data / "notes.backup.json"), seed);

    // Planted again, to nowhere this time, for the saves that quitting makes.
    fs::create_symlink(nowhere, data / "notes.json.tmp");
    EXPECT_EQ(app.stop(SIGTERM), 0);
    EXPECT_EQ(read_text(elsewhere), ELSEWHERE);
    EXPECT_FALSE(fs::exists(fs::symlink_status(nowhere)));
    EXPECT_TRUE(is_regular(notes));
    EXPECT_EQ(stored_text(notes), "a");
    EXPECT_TRUE(is_regular(data / "config.json"));
    EXPECT_TRUE(read_json(data / "config.json").has_value());
    for (const char* tmp : {"notes.json.tmp", "notes.backup.json.tmp", "config.json.tmp"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(data / tmp))) << tmp;
}

TEST(PrivateFiles, TheDataFolderAndItsFilesAreTheUsersAlone) {
    XServer x;
    Sandbox home;
    const fs::path data = home.data_dir();
    // The umask most systems start with.
    const testing::ScopedUmask umask(022);
    Process app = start_program(x, home);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 1)) << app.stderr_text();
    ASSERT_TRUE(wait_until([&] { return stored_text(data / "notes.json") == ""; }));
    EXPECT_EQ(mode_of(data), fs::perms::owner_all);
    EXPECT_EQ(mode_of(data / "notes.json"), fs::perms::owner_read | fs::perms::owner_write);

    // Quitting writes the settings and renews the backup.
    EXPECT_EQ(app.stop(SIGTERM), 0);
    for (const char* file : {"notes.json", "notes.backup.json", "config.json"}) {
        ASSERT_TRUE(fs::exists(data / file)) << file;
        EXPECT_EQ(mode_of(data / file), fs::perms::owner_read | fs::perms::owner_write) << file;
    }
    EXPECT_EQ(mode_of(data), fs::perms::owner_all);
    // The single-instance lock lives outside the data folder, as private (the state
    // folder here: the sandbox gives no runtime folder of its own).
    EXPECT_FALSE(fs::exists(data / ".pindrel.lock"));
    const fs::path state = home.home() / ".local" / "state" / "pindrel";
    std::error_code ec;
    for (const fs::directory_entry& lock : fs::directory_iterator(state, ec)) {
        EXPECT_EQ(mode_of(lock.path()), fs::perms::owner_read | fs::perms::owner_write) << lock;
    }
}

} // namespace
} // namespace pindrel::e2e
