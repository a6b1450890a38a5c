#include "platform/durable_file.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pindrel;
using pindrel::testing::read_bytes;
using pindrel::testing::ScratchDir;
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
    // A full device: the write itself fails, not only the close.
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(platform::write_file("/dev/full", "x", false));
    }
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

TEST(DurableFile, NewFilesFollowTheUmask) {
    ScratchDir dir;
    const mode_t old = ::umask(077);
    const bool ok = platform::write_file(dir / "private", "x", false);
    ::umask(old);
    ASSERT_TRUE(ok);
    EXPECT_EQ(fs::status(dir / "private").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}
