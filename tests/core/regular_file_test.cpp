// Cache files are read only when they are regular files of a bounded size.
#include "core/os/regular_file.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <string>

using pindrel::platform::read_regular_file;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;

TEST(RegularFile, ReadsAFileUpToTheBoundAndNothingElse) {
    ScratchDir dir;
    // The length 10 is given because a plain literal would end at the embedded zero byte. With the
    // padding the file has 4106 bytes.
    const std::string bytes = std::string("card\0bytes", 10) + std::string(4096, '\xff');
    write_bytes(dir / "card.bin", bytes);
    write_bytes(dir / "empty.bin", "");
    fs::create_directory(dir / "folder.bin");

    // The bound is inclusive: 4106 bytes pass a bound of 4106, while 4105 gives nullopt. An empty
    // file is an empty string, not a miss.
    EXPECT_EQ(read_regular_file(dir / "card.bin", bytes.size()), bytes);
    EXPECT_EQ(read_regular_file(dir / "empty.bin", 0), std::string());
    EXPECT_EQ(read_regular_file(dir / "card.bin", bytes.size() - 1), std::nullopt);
    EXPECT_EQ(read_regular_file(dir / "folder.bin", 1 << 20), std::nullopt);
    EXPECT_EQ(read_regular_file(dir / "missing.bin", 1 << 20), std::nullopt);
}
