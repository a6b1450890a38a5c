#include "core/store/config.h"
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

// With autostart on and nowhere an entry could be (no autostart folder, no home folder),
// turning it off takes: the choice can always be unticked.
TEST(Config, TurningAutostartOffSucceedsWhenNothingCanBeRegistered) {
    ScratchDir dir;
    pindrel::testing::write_bytes(dir / "xdg", "a file where the config folder should be");
    const std::string xdg_file = (dir / "xdg").string();
    const struct {
        const char* xdg;
        const char* home;
    } cases[] = {
        {xdg_file.c_str(), nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        const ScopedEnv home("HOME", c.home);
        pindrel::testing::write_bytes(dir / "config.json", R"({"autostart": true})");
        Config config(dir / "config.json");
        ASSERT_TRUE(config.autostart);

        config.set_autostart(false);
        EXPECT_FALSE(config.autostart);
        EXPECT_FALSE(Config(dir / "config.json").autostart);
        // Turning it on again still needs a registration that took.
        config.set_autostart(true);
        EXPECT_FALSE(config.autostart);
        EXPECT_FALSE(Config(dir / "config.json").autostart);
    }
}
