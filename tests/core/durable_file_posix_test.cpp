// The file steps of a save where only POSIX has them: file modes, a full disk, links.
#include "core/os/durable_file.h"
#include "scratch_dir.h"
#include "write_faults_posix.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

using namespace pindrel;
using pindrel::testing::read_bytes;
using pindrel::testing::ScratchDir;
using pindrel::testing::SmallDisk;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;

TEST(DurableFile, WriteOnAFullDiskFailsAndLeavesNoFile) {
    ScratchDir dir;
    fs::create_directory(dir / "disk");
    SmallDisk disk(dir / "disk", "1m");
    // The small file system cannot be set up everywhere; the test is then skipped with the reason
    // rather than failed.
    if (!disk.unavailable.empty()) {
        GTEST_SKIP() << disk.unavailable;
    }
    // Uses up the space first, so that the 64 KiB writes below have nowhere to go.
    ASSERT_TRUE(disk.fill());
    // The write itself fails, not only the close.
    EXPECT_FALSE(platform::write_file(dir / "disk" / "f", std::string(64 * 1024, 'x'), false));
    EXPECT_FALSE(
        platform::write_file_atomically(dir / "disk" / "g", std::string(64 * 1024, 'x'), true));
    // A failed atomic write leaves neither the target nor its temporary file, which would
    // otherwise go on taking space on the full disk.
    EXPECT_FALSE(fs::exists(dir / "disk" / "g"));
    EXPECT_FALSE(fs::exists(dir / "disk" / "g.tmp"));
}

TEST(DurableFile, NewFilesAreTheOwnersAloneOrFollowTheUmaskWhenAsked) {
    using platform::FileAccess;
    // With umask_chosen the usual 0666 loses the umask bits: 022 gives 0644 and 077 gives 0600.
    // With owner_only the result is 0600 even under umask 0, so the narrow mode must come from the
    // step itself.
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
        // The umask is put back before any assertion, because a fatal one returns from the test
        // and would leave the changed umask to later tests.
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
    // The source is open to everyone and the umask would let others read, yet the copy must come
    // out as 0600.
    fs::permissions(dir / "from", fs::perms::all);
    const mode_t old = ::umask(022);
    const bool copied = platform::copy_file_over(dir / "from", dir / "to");
    ::umask(old);
    ASSERT_TRUE(copied);
    EXPECT_EQ(fs::status(dir / "to").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// The backup on its way costs no copy where the file system has links.
TEST(DurableFile, LinkIsASecondNameOfTheSameFile) {
    ScratchDir dir;
    write_bytes(dir / "from", "notes");
    ASSERT_TRUE(platform::link_or_copy(dir / "from", dir / "to"));
    EXPECT_TRUE(fs::equivalent(dir / "from", dir / "to"));
}

TEST(DurableFile, NewFileIsCreatedPrivateAndNeverThroughALink) {
    ScratchDir dir;
    for (const bool flush : {false, true}) {
        const fs::path file = dir / (flush ? "flushed" : "plain");
        ASSERT_EQ(platform::write_new_file(file, "kept", flush), platform::NewFile::written);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    // Links at the name, to a file or to nowhere: neither is followed.
    write_bytes(dir / "target", "outside");
    fs::create_symlink(dir / "target", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    EXPECT_EQ(platform::write_new_file(dir / "link", "x", true), platform::NewFile::exists);
    EXPECT_EQ(platform::write_new_file(dir / "dangling", "x", true), platform::NewFile::exists);
    EXPECT_EQ(read_bytes(dir / "target"), "outside");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}
