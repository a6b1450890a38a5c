#include "app/config.h"
#include "scoped_env_posix.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

using namespace pindrel;
using pindrel::testing::read_bytes;
using pindrel::testing::ScopedEnv;
using pindrel::testing::ScratchDir;

TEST(Config, SetAutostartRegistersAndSaves) {
    ScratchDir dir;
    const ScopedEnv xdg("XDG_CONFIG_HOME", dir.path().c_str());
    const auto entry = dir / "autostart" / "pindrel.desktop";
    Config config(dir / "config.json");

    config.set_autostart(true);
    EXPECT_TRUE(config.autostart);
    EXPECT_TRUE(Config(dir / "config.json").autostart);
    EXPECT_TRUE(std::filesystem::exists(entry));

    config.set_autostart(false);
    EXPECT_FALSE(Config(dir / "config.json").autostart);
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_TRUE(read_bytes(dir / "config.json").starts_with("{\r\n  \"autostart\": false,\r\n"));
}

TEST(Config, RefusedRegistrationKeepsTheFlagAndStillSaves) {
    ScratchDir dir;
    // A regular file where the autostart folder must go: the entry cannot be written.
    std::filesystem::create_directories(dir.path() / "xdg");
    pindrel::testing::write_bytes(dir.path() / "xdg" / "autostart", "not a folder");
    const ScopedEnv xdg("XDG_CONFIG_HOME", (dir.path() / "xdg").c_str());
    Config config(dir / "config.json");

    config.set_autostart(true);
    EXPECT_FALSE(config.autostart);
    ASSERT_TRUE(std::filesystem::exists(dir / "config.json"));
    EXPECT_FALSE(Config(dir / "config.json").autostart);
}
