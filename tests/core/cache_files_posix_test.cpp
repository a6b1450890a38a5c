// Where cards are kept between starts on Linux, and what else of the user's font
// configuration the mark of the installed fonts takes in.
#include "core/os/cache_folder.h"
#include "core/os/font_stamp.h"
#include "scoped_env_posix.h"
#include "scratch_dir.h"
#include "user_fonts.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace pindrel;
using pindrel::testing::ScopedEnv;
using pindrel::testing::ScratchDir;
using pindrel::testing::UserFonts;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;

namespace pindrel::testing {

// HOME alone would not be enough: a set XDG_DATA_HOME or XDG_CONFIG_HOME would point past the
// scratch folder, so both are cleared for as long as the object lives.
struct UserFonts::Environment {
    ScopedEnv home;
    ScopedEnv data{"XDG_DATA_HOME", nullptr};
    ScopedEnv config{"XDG_CONFIG_HOME", nullptr};
};

// Only `home` is passed; the two cleared variables come from the member defaults of Environment.
UserFonts::UserFonts(const fs::path& home)
    : _environment(new Environment{{"HOME", home.c_str()}}),
      _folder(home / ".local" / "share" / "fonts") {
    fs::create_directories(_folder);
}

// Defaulted here because deleting an Environment needs its complete type.
UserFonts::~UserFonts() = default;

// Dates the folders an hour back, so a change made right afterwards gives a clearly different
// folder time even where file times are coarse. Files keep their own times.
void UserFonts::settle() const {
    const auto then = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& entry : fs::recursive_directory_iterator(_folder))
        if (entry.is_directory())
            fs::last_write_time(entry.path(), then);
    // The recursive iterator yields what lies below the folder, not the folder itself.
    fs::last_write_time(_folder, then);
}

} // namespace pindrel::testing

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
        // An unset variable is a null pointer, which cannot serve as trace text.
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        const ScopedEnv xdg("XDG_CACHE_HOME", c.xdg);
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(platform::cache_folder(), c.want);
    }
}

// fontconfig reads the folders below the user's font folder and the user's own settings.
TEST(FontStamp, ChangesBelowTheFontFolderAndWithTheUsersFontconfig) {
    ScratchDir dir;
    const UserFonts fonts(dir.path());
    // Made before settling, so the font written into it later renews the time of "old" alone; the
    // font folder above keeps its time.
    fs::create_directories(fonts.folder() / "old");
    fonts.settle();
    // Each change: the old mark no longer holds, a new one does.
    auto changed = [](const std::string& old) {
        const std::string now = platform::font_stamp();
        return now != old && !platform::font_stamp_holds(old) && platform::font_stamp_holds(now);
    };
    const std::string first = platform::font_stamp();
    write_bytes(fonts.folder() / "old" / "a.ttf", "font");
    EXPECT_TRUE(changed(first)) << "a font in a folder that was there";

    fonts.settle();
    const std::string second = platform::font_stamp();
    fs::create_directories(fonts.folder() / "new" / "deep");
    EXPECT_TRUE(changed(second)) << "a new folder below the font folder";

    // No settling is needed here, as the next change lies outside the font folder.
    const std::string third = platform::font_stamp();
    fs::create_directories(dir / ".config" / "fontconfig");
    EXPECT_TRUE(changed(third)) << "a font configuration of the user's";
}
