#include "core/store/paths.h"
#include "scoped_env_posix.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

using namespace pindrel;
using pindrel::testing::ScopedEnv;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;

TEST(Paths, DataFolderIsInAppDataElseHomeAndIsCreatedEachTime) {
    ScratchDir dir;
    {
        const ScopedEnv appdata("APPDATA", (dir / "roaming" / "deep").c_str());
        const ScopedEnv home("HOME", (dir / "home").c_str());
        EXPECT_EQ(app_data_dir(), dir / "roaming" / "deep" / "Pindrel");
        EXPECT_TRUE(fs::is_directory(dir / "roaming" / "deep" / "Pindrel"));
        EXPECT_FALSE(fs::exists(dir / "home"));
        fs::remove_all(dir / "roaming");
        EXPECT_EQ(app_data_dir(), dir / "roaming" / "deep" / "Pindrel"); // made again
        EXPECT_TRUE(fs::is_directory(dir / "roaming" / "deep" / "Pindrel"));
    }
    for (const char* unset_appdata : {static_cast<const char*>(nullptr), ""}) {
        const ScopedEnv appdata("APPDATA", unset_appdata);
        const ScopedEnv home("HOME", (dir / "home").c_str());
        EXPECT_EQ(app_data_dir(), dir / "home" / "Pindrel");
    }
}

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
        const ScopedEnv home("HOME", nullptr);
        EXPECT_FALSE(app_data_dir().has_value());
    }
}
