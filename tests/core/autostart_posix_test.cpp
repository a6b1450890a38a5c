/*
 * Checks the desktop entry that starts the program at login on a POSIX desktop: how a path is
 * escaped into its Exec line, which folder holds it, and what turning it on and off leaves behind.
 * The first test pins desktop_exec_value and the Exec line of desktop_entry_text to literal
 * strings, so later tests can take those functions as the expected value. Tests that switch the
 * entry on and off by folder pass a scratch one to register_autostart_in; the last goes through
 * register_autostart and redirects XDG_CONFIG_HOME beforehand. The launch test runs
 * desktop-file-validate and gio, so both must be installed.
 */
#include "core/os/autostart.h"
#include "core/os/autostart_posix.h"
#include "scoped_env_posix.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

using namespace pindrel::platform;
using pindrel::testing::read_bytes;
using pindrel::testing::ScopedEnv;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

namespace {

namespace fs = std::filesystem;

// A set, because directory_iterator gives no fixed order. It does not descend into subfolders, and
// a missing folder throws instead of passing for an empty one.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The leading newline in the search keeps "TryExec=" from matching. "\nExec=" is 6 characters, so
// for "[X]\nExec=/a\n" start is 3, end is 11 and the cut is 2 characters from 9, "/a". Without a
// closing newline, end is npos and the rest of the text is returned.
std::string exec_line(const std::string& entry) {
    const auto start = entry.find("\nExec=");
    if (start == std::string::npos) {
        return {};
    }
    const auto end = entry.find('\n', start + 1);
    return entry.substr(start + 6, end - start - 6);
}

// In single quotes sh takes everything literally but the quote itself, so each one closes the
// string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

} // namespace

TEST(AutostartPosix, ExecQuotesThePathByTheDesktopEntryRules) {
    // Quoting layer (\" \` \$ \\ inside double quotes), then the string layer (\\ for
    // each backslash), and %% for the field-code character.
    const struct {
        const char* exe;
        // As it stands in the file, after both layers: the one backslash of a\b is doubled by
        // quoting and doubled again as a string, giving four. A line break gets the string layer
        // alone and becomes \n, since a real one would end the Exec line.
        const char* exec;
    } cases[] = {
        {"/usr/bin/pindrel", R"("/usr/bin/pindrel")"},
        {"/opt/my apps/pindrel", R"("/opt/my apps/pindrel")"},
        {R"(/opt/a"b/pindrel)", R"("/opt/a\\"b/pindrel")"},
        {"/opt/$HOME/pindrel", R"("/opt/\\$HOME/pindrel")"},
        {"/opt/`id`/pindrel", R"("/opt/\\`id\\`/pindrel")"},
        {R"(/opt/a\b/pindrel)", R"("/opt/a\\\\b/pindrel")"},
        {"/opt/100%/pindrel", R"("/opt/100%%/pindrel")"},
        {"/opt/a\nb/pindrel", R"("/opt/a\nb/pindrel")"},
        {"/opt/便签 程序/pindrel", R"("/opt/便签 程序/pindrel")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(desktop_exec_value(c.exe), c.exec) << c.exe;
        // The value is also read back out of the whole entry, to show that building the text
        // neither escapes it again nor cuts it.
        EXPECT_EQ(exec_line(desktop_entry_text(c.exe)), c.exec) << c.exe;
    }
}

TEST(AutostartPosix, EntryIsValidAndARealLauncherRunsThePathWithSpecials) {
    ScratchDir dir;
    // Quotes, a variable, backticks, a backslash and spaces together, so a layer that is skipped
    // or undone in the wrong order gives a path that does not exist.
    const fs::path folder = dir / R"(my "apps" $HOME `x` \s)";
    fs::create_directories(folder);
    const fs::path exe = folder / "pin drel";
    const fs::path marker = dir / "marker";
    write_bytes(exe, "#!/bin/sh\necho ran > " + shell_quote(marker.string()) + "\n");
    // Without the execute bit the launch would fail for a reason that has nothing to do with
    // quoting.
    fs::permissions(exe, fs::perms::owner_all);
    const fs::path autostart = dir / "autostart";
    ASSERT_TRUE(register_autostart_in(autostart, true, exe.string()));
    const fs::path entry = autostart / AUTOSTART_FILE;

    const std::string validate = "desktop-file-validate " + shell_quote(entry.string());
    EXPECT_EQ(std::system(validate.c_str()), 0) << read_bytes(entry);

    // GLib's reader undoes both layers; the script only runs if the path came back whole.
    const std::string launch = "gio launch " + shell_quote(entry.string()) + " >/dev/null 2>&1";
    // Stops here on failure, as waiting for the marker would then be pointless.
    ASSERT_EQ(std::system(launch.c_str()), 0) << read_bytes(entry);
    // The launcher may return before the script has run, so the marker is polled for up to 200 x
    // 50 ms, 10 seconds.
    for (int i = 0; i < 200 && !fs::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(fs::exists(marker)) << read_bytes(entry);
}

TEST(AutostartPosix, OnAndOffTouchOnlyTheProgramsOwnEntry) {
    ScratchDir dir;
    const fs::path autostart = dir / "config" / "autostart";
    const fs::path entry = autostart / AUTOSTART_FILE;

    // The folder does not exist yet: it is made.
    ASSERT_TRUE(register_autostart_in(autostart, true, "/usr/bin/pindrel"));
    EXPECT_EQ(read_bytes(entry), desktop_entry_text("/usr/bin/pindrel"));
    // Comparing the whole folder also catches a temporary file left over from writing.
    EXPECT_EQ(names_in(autostart), std::set<std::string>{AUTOSTART_FILE});

    write_bytes(autostart / "other.desktop", "[Desktop Entry]\nName=Other\n");
    write_bytes(autostart / "pindrel.desktop.orig", "kept");
    // Equal bytes would not reveal a file that was rewritten with its own content; a changed inode
    // or modification time does.
    struct stat before {};
    ASSERT_EQ(::stat((autostart / "other.desktop").c_str(), &before), 0);

    // On again with another path replaces the entry; off removes it; off again is fine.
    ASSERT_TRUE(register_autostart_in(autostart, true, "/opt/new place/pindrel"));
    EXPECT_EQ(read_bytes(entry), desktop_entry_text("/opt/new place/pindrel"));
    ASSERT_TRUE(register_autostart_in(autostart, false, "/opt/new place/pindrel"));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(register_autostart_in(autostart, false, "/opt/new place/pindrel"));

    EXPECT_EQ(names_in(autostart),
              (std::set<std::string>{"other.desktop", "pindrel.desktop.orig"}));
    EXPECT_EQ(read_bytes(autostart / "other.desktop"), "[Desktop Entry]\nName=Other\n");
    EXPECT_EQ(read_bytes(autostart / "pindrel.desktop.orig"), "kept");
    struct stat after {};
    ASSERT_EQ(::stat((autostart / "other.desktop").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// Without a folder that could hold the entry, on fails and leaves no trace; off has
// nothing to remove and succeeds, so the choice can always be turned off.
TEST(AutostartPosix, WithoutAFolderOnFailsAndOffSucceeds) {
    ScratchDir dir;
    write_bytes(dir / "autostart", "a file where the folder should be");
    const struct {
        const char* what;
        // The empty path is what xdg_autostart_dir is expected to give when neither variable is
        // set, as the folder test below has it.
        fs::path folder;
    } cases[] = {
        {"a file in its place", dir / "autostart"},
        {"no home folder", fs::path()},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(register_autostart_in(c.folder, true, "/usr/bin/pindrel")) << c.what;
        EXPECT_TRUE(register_autostart_in(c.folder, false, "/usr/bin/pindrel")) << c.what;
    }
    EXPECT_EQ(read_bytes(dir / "autostart"), "a file where the folder should be");
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"autostart"});
    // A folder that does not exist yet: off makes none.
    EXPECT_TRUE(register_autostart_in(dir / "absent" / "autostart", false, "/usr/bin/pindrel"));
    EXPECT_FALSE(fs::exists(dir / "absent"));
    // No executable path known: nothing is written.
    EXPECT_FALSE(register_autostart_in(dir / "other", true, ""));
    EXPECT_FALSE(fs::exists(dir / "other" / AUTOSTART_FILE));
}

TEST(AutostartPosix, FolderFollowsXdgConfigHomeOrTheHomeFolder) {
    const struct {
        const char* config;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/x/cfg", "/h", "/x/cfg/autostart"},
        {nullptr, "/h", "/h/.config/autostart"},
        {"", "/h", "/h/.config/autostart"},
        {"relative/cfg", "/h", "/h/.config/autostart"}, // only absolute paths count
        {nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        ScopedEnv config("XDG_CONFIG_HOME", c.config);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(xdg_autostart_dir().string(), c.expected)
            << (c.config ? c.config : "(unset)") << " / " << (c.home ? c.home : "(unset)");
    }
}

TEST(AutostartPosix, RegisterWritesTheRunningExecutableIntoTheUsersFolder) {
    ScratchDir dir;
    // Must come before register_autostart, which takes no folder and would otherwise write to the
    // real one.
    ScopedEnv config("XDG_CONFIG_HOME", dir.path().c_str());
    const std::string exe = executable_path();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(fs::path(exe).is_absolute());
    // Compares the files, not the spelling: program_invocation_name is the name the test was
    // started by and may be a relative path.
    EXPECT_TRUE(fs::equivalent(exe, program_invocation_name)) << exe;
    EXPECT_EQ(exe_path_for_autostart(), "\"" + exe + "\"");

    register_autostart(true);
    const fs::path entry = dir / "autostart" / AUTOSTART_FILE;
    EXPECT_EQ(exec_line(read_bytes(entry)), desktop_exec_value(exe));
    register_autostart(false);
    EXPECT_FALSE(fs::exists(entry));
}
