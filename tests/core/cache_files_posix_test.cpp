// Where cards are kept between starts, and the mark of the installed fonts they were drawn
// with.
#include "core/os/cache_folder.h"
#include "core/os/font_stamp.h"
#include "scoped_env_posix.h"
#include "scratch_dir.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace pindrel;
using pindrel::testing::ScopedEnv;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;

TEST(CacheFolder, XdgCacheHomeElseHomeCache) {
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<fs::path> want;
    };
    const Case cases[] = {
        {"/var/c", "/home/u", fs::path("/var/c/pindrel")},
        {nullptr, "/home/u", fs::path("/home/u/.cache/pindrel")},
        {"", "/home/u", fs::path("/home/u/.cache/pindrel")},
        {"relative/c", "/home/u", fs::path("/home/u/.cache/pindrel")}, // ignored when relative
        {nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        const ScopedEnv xdg("XDG_CACHE_HOME", c.xdg);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(platform::cache_folder(), c.want);
    }
}

// A font installed for the user, in a new folder or in one that was there, changes the mark.
TEST(FontStamp, ChangesWhenTheUsersFontsChange) {
    ScratchDir dir;
    const ScopedEnv home("HOME", dir.path().c_str());
    const ScopedEnv data("XDG_DATA_HOME", nullptr);
    const ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    const fs::path fonts = dir / ".local" / "share" / "fonts";
    fs::create_directories(fonts / "old");
    // Times set well apart, so a change shows whatever the file system's clock resolution.
    const auto then = fs::file_time_type::clock::now() - std::chrono::hours(1);
    auto settle = [&] {
        fs::last_write_time(fonts / "old", then);
        fs::last_write_time(fonts, then);
    };
    settle();
    const std::string before = platform::font_stamp();
    EXPECT_EQ(platform::font_stamp(), before);
    EXPECT_TRUE(platform::font_stamp_holds(before));

    // Each change: the old mark no longer holds, a new one does.
    auto changed = [](const std::string& old) {
        const std::string now = platform::font_stamp();
        return now != old && !platform::font_stamp_holds(old) && platform::font_stamp_holds(now);
    };
    write_bytes(fonts / "old" / "a.ttf", "font");
    EXPECT_TRUE(changed(before)) << "a font in a folder that was there";
    settle();
    const std::string second = platform::font_stamp();
    fs::create_directories(fonts / "new" / "deep");
    EXPECT_TRUE(changed(second)) << "a new folder below the font folder";

    const std::string third = platform::font_stamp();
    fs::create_directories(dir / ".config" / "fontconfig");
    EXPECT_TRUE(changed(third)) << "a font configuration of the user's";

    const std::string good = platform::font_stamp();
    for (const std::string& bad :
         {std::string(), good.substr(0, good.size() - 1), std::string("no nul\n"),
          good + std::string("/nowhere\0-1 0\n", 15)})
        EXPECT_FALSE(platform::font_stamp_holds(bad));
}
