#include "core/os/durable_file.h"
#include "scratch_dir.h"
#include "write_faults_posix.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>

using namespace pindrel;
using namespace std::string_literals;
using pindrel::testing::read_bytes;
using pindrel::testing::ScratchDir;
using pindrel::testing::SmallDisk;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;

TEST(DurableFile, WriteCreatesOrEmptiesAndReportsFailures) {
    ScratchDir dir;
    for (const bool flush : {false, true}) {
        write_bytes(dir / "f", "a much longer earlier content");
        EXPECT_TRUE(platform::write_file(dir / "f", "new", flush));
        EXPECT_EQ(read_bytes(dir / "f"), "new");
        EXPECT_TRUE(platform::write_file(dir / "g", std::string(3 << 20, 'x'), flush));
        EXPECT_EQ(fs::file_size(dir / "g"), 3u << 20);
        EXPECT_TRUE(platform::write_file(dir / "empty", "", flush));
        EXPECT_EQ(fs::file_size(dir / "empty"), 0u);
    }
    fs::create_directory(dir / "folder");
    EXPECT_FALSE(platform::write_file(dir / "folder", "x", true));
    EXPECT_FALSE(platform::write_file(dir / "missing" / "f", "x", false));
}

TEST(DurableFile, WriteOnAFullDiskFailsAndLeavesNoFile) {
    ScratchDir dir;
    fs::create_directory(dir / "disk");
    SmallDisk disk(dir / "disk", "1m");
    if (!disk.unavailable.empty()) {
        GTEST_SKIP() << disk.unavailable;
    }
    ASSERT_TRUE(disk.fill());
    // The write itself fails, not only the close.
    EXPECT_FALSE(platform::write_file(dir / "disk" / "f", std::string(64 * 1024, 'x'), false));
    EXPECT_FALSE(
        platform::write_file_atomically(dir / "disk" / "g", std::string(64 * 1024, 'x'), true));
    EXPECT_FALSE(fs::exists(dir / "disk" / "g"));
    EXPECT_FALSE(fs::exists(dir / "disk" / "g.tmp"));
}

TEST(DurableFile, ReplaceSwapsInOneStepOrLeavesBothAlone) {
    ScratchDir dir;
    write_bytes(dir / "new", "new");
    write_bytes(dir / "old", "old");
    EXPECT_TRUE(platform::replace_file(dir / "new", dir / "old"));
    EXPECT_EQ(read_bytes(dir / "old"), "new");
    EXPECT_FALSE(fs::exists(dir / "new"));

    EXPECT_FALSE(platform::replace_file(dir / "absent", dir / "old"));
    EXPECT_EQ(read_bytes(dir / "old"), "new");

    write_bytes(dir / "src", "src");
    fs::create_directory(dir / "busy");
    write_bytes(dir / "busy" / "inside", "x");
    EXPECT_FALSE(platform::replace_file(dir / "src", dir / "busy"));
    EXPECT_EQ(read_bytes(dir / "src"), "src");
    EXPECT_EQ(read_bytes(dir / "busy" / "inside"), "x");
}

TEST(DurableFile, CopyOverReplacesTheTargetOnlyWithAReadableSource) {
    ScratchDir dir;
    write_bytes(dir / "from", "short\r\n");
    write_bytes(dir / "to", "a longer file that was there before");
    EXPECT_TRUE(platform::copy_file_over(dir / "from", dir / "to"));
    EXPECT_EQ(read_bytes(dir / "to"), "short\r\n");
    EXPECT_TRUE(platform::copy_file_over(dir / "from", dir / "new"));
    EXPECT_EQ(read_bytes(dir / "new"), "short\r\n");

    fs::create_directory(dir / "folder");
    EXPECT_FALSE(platform::copy_file_over(dir / "folder", dir / "to"));
    EXPECT_FALSE(platform::copy_file_over(dir / "absent", dir / "to"));
    EXPECT_EQ(read_bytes(dir / "to"), "short\r\n");
    EXPECT_FALSE(platform::copy_file_over(dir / "from", dir / "folder"));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

TEST(DurableFile, LinkGivesTheSameFileASecondNameOverAStaleOne) {
    ScratchDir dir;
    write_bytes(dir / "from", "notes\r\n");
    write_bytes(dir / "to", "left over by a save that was cut short");
    ASSERT_TRUE(platform::link_or_copy(dir / "from", dir / "to"));
    EXPECT_TRUE(fs::equivalent(dir / "from", dir / "to"));
    // A new file under the first name leaves the second with the old contents.
    write_bytes(dir / "new", "newer");
    fs::rename(dir / "new", dir / "from");
    EXPECT_EQ(read_bytes(dir / "to"), "notes\r\n");

    fs::create_directory(dir / "folder");
    EXPECT_FALSE(platform::link_or_copy(dir / "folder", dir / "other"));
    EXPECT_FALSE(platform::link_or_copy(dir / "absent", dir / "other"));
    EXPECT_FALSE(fs::exists(dir / "other"));
    EXPECT_FALSE(platform::link_or_copy(dir / "from", dir / "folder"));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

TEST(DurableFile, NewFilesAreTheOwnersAloneOrFollowTheUmaskWhenAsked) {
    using platform::FileAccess;
    const struct {
        FileAccess access;
        mode_t umask;
        fs::perms expected;
    } cases[] = {
        {FileAccess::owner_only, 022, fs::perms::owner_read | fs::perms::owner_write},
        {FileAccess::owner_only, 0, fs::perms::owner_read | fs::perms::owner_write},
        {FileAccess::umask_chosen, 022,
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
             fs::perms::others_read},
        {FileAccess::umask_chosen, 077, fs::perms::owner_read | fs::perms::owner_write},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        // A file already there with wide permissions: the new one does not inherit them.
        write_bytes(dir / "f", "old");
        fs::permissions(dir / "f", fs::perms::all);
        const mode_t old = ::umask(c.umask);
        const bool written = platform::write_file(dir / "f", "x", false, c.access);
        const bool replaced = platform::write_file_atomically(dir / "g", "x", false, c.access);
        ::umask(old);
        ASSERT_TRUE(written && replaced);
        EXPECT_EQ(fs::status(dir / "f").permissions(), c.expected) << std::oct << c.umask;
        EXPECT_EQ(fs::status(dir / "g").permissions(), c.expected) << std::oct << c.umask;
    }
    // A copy is private whatever its source's mode.
    ScratchDir dir;
    write_bytes(dir / "from", "notes");
    fs::permissions(dir / "from", fs::perms::all);
    const mode_t old = ::umask(022);
    const bool copied = platform::copy_file_over(dir / "from", dir / "to");
    ::umask(old);
    ASSERT_TRUE(copied);
    EXPECT_EQ(fs::status(dir / "to").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// Whatever was planted at the name a file step writes (a link to a file elsewhere, a link
// to nowhere, a second hard name of a file elsewhere): the step replaces the name, and
// what it pointed to is neither written nor created.
TEST(DurableFile, NoStepWritesThroughWhatWasPlantedAtItsName) {
    enum class Plant { symlink, dangling_symlink, hard_link, folder_symlink };
    const struct {
        const char* step;
        std::function<bool(const fs::path& dir, const fs::path& name)> run;
    } steps[] = {
        {"write", [](const fs::path&,
                     const fs::path& name) { return platform::write_file(name, "new", true); }},
        {"write atomically",
         [](const fs::path&, const fs::path& name) {
             return platform::write_file_atomically(name, "new", false);
         }},
        {"copy",
         [](const fs::path& dir, const fs::path& name) {
             return platform::copy_file_over(dir / "source", name);
         }},
        {"link", [](const fs::path& dir,
                    const fs::path& name) { return platform::link_or_copy(dir / "source", name); }},
    };
    for (const auto& step : steps) {
        for (const Plant plant :
             {Plant::symlink, Plant::dangling_symlink, Plant::hard_link, Plant::folder_symlink}) {
            SCOPED_TRACE(std::string(step.step) + " over plant " +
                         std::to_string(static_cast<int>(plant)));
            ScratchDir dir;
            fs::create_directories(dir / "elsewhere" / "folder");
            const fs::path target = dir / "elsewhere" / "secret";
            write_bytes(target, "not the program's");
            write_bytes(dir / "source", "new");
            const fs::path name = dir / "name";
            switch (plant) {
            case Plant::symlink:
                fs::create_symlink(target, name);
                break;
            case Plant::dangling_symlink:
                fs::create_symlink(dir / "elsewhere" / "made", name);
                break;
            case Plant::hard_link:
                fs::create_hard_link(target, name);
                break;
            case Plant::folder_symlink:
                fs::create_directory_symlink(dir / "elsewhere" / "folder", name);
                break;
            }
            // For the atomic write the plant sits at the temporary name as well.
            fs::create_symlink(target, dir / "name.tmp");

            ASSERT_TRUE(step.run(dir.path(), name));
            EXPECT_EQ(read_bytes(target), "not the program's");
            EXPECT_FALSE(fs::exists(dir / "elsewhere" / "made"));
            EXPECT_TRUE(fs::is_empty(dir / "elsewhere" / "folder"));
            EXPECT_EQ(fs::symlink_status(name).type(), fs::file_type::regular);
            EXPECT_FALSE(fs::equivalent(name, target));
            EXPECT_EQ(read_bytes(name), "new");
        }
    }
}

TEST(DurableFile, NewFileIsCreatedPrivateAndNeverOverOrThroughAName) {
    ScratchDir dir;
    for (const bool flush : {false, true}) {
        const fs::path file = dir / (flush ? "flushed" : "plain");
        EXPECT_EQ(platform::write_new_file(file, "kept\r\n\0"s, flush), platform::NewFile::written);
        EXPECT_EQ(read_bytes(file), "kept\r\n\0"s);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(platform::write_new_file(file, "other", flush), platform::NewFile::exists);
        EXPECT_EQ(read_bytes(file), "kept\r\n\0"s);
    }
    // Links at the name, to a file or to nowhere: neither is followed.
    write_bytes(dir / "target", "outside");
    fs::create_symlink(dir / "target", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    EXPECT_EQ(platform::write_new_file(dir / "link", "x", true), platform::NewFile::exists);
    EXPECT_EQ(platform::write_new_file(dir / "dangling", "x", true), platform::NewFile::exists);
    EXPECT_EQ(read_bytes(dir / "target"), "outside");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    fs::create_directory(dir / "folder");
    EXPECT_EQ(platform::write_new_file(dir / "folder", "x", true), platform::NewFile::exists);
    EXPECT_EQ(platform::write_new_file(dir / "missing" / "f", "x", true),
              platform::NewFile::failed);
}
