// The mark of the installed fonts that kept cards were drawn with, on every system: it
// holds while nothing changes, and a font installed for the user breaks it.
#include "core/os/font_stamp.h"
#include "scratch_dir.h"
#include "user_fonts.h"

#include <gtest/gtest.h>

#include <string>

using namespace pindrel;
using pindrel::testing::ScratchDir;
using pindrel::testing::UserFonts;
using pindrel::testing::write_bytes;

namespace {

TEST(FontStamp, HoldsUntilAFontIsInstalledForTheUser) {
    ScratchDir dir;
    const UserFonts fonts(dir.path());
    fonts.settle();
    const std::string before = platform::font_stamp();
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(platform::font_stamp(), before);
    EXPECT_TRUE(platform::font_stamp_holds(before));

    write_bytes(fonts.folder() / "a.ttf", "font");
    const std::string after = platform::font_stamp();
    EXPECT_NE(after, before);
    EXPECT_FALSE(platform::font_stamp_holds(before));
    EXPECT_TRUE(platform::font_stamp_holds(after));

    fonts.settle();
    const std::string installed = platform::font_stamp();
    ASSERT_TRUE(platform::font_stamp_holds(installed));
    std::filesystem::remove(fonts.folder() / "a.ttf");
    EXPECT_FALSE(platform::font_stamp_holds(installed)) << "a font removed";
}

TEST(FontStamp, ADamagedMarkNeverHolds) {
    const std::string good = platform::font_stamp();
    ASSERT_TRUE(platform::font_stamp_holds(good));
    for (const std::string& bad :
         {std::string(), good.substr(0, good.size() - 1), std::string("no nul\n"),
          good + std::string("/nowhere\0-1 0\n", 15)})
        EXPECT_FALSE(platform::font_stamp_holds(bad)) << bad;
}

} // namespace
