#include "appearance/catalog.h"
#include "appearance/colour.h"

#include <gtest/gtest.h>

using namespace pindrel;

TEST(Colour, MixTruncatesTowardZeroBothWays) {
    EXPECT_EQ(mix("#000000", "#FFFFFF", 0.5), "#7F7F7F");
    EXPECT_EQ(mix("#FFFFFF", "#000000", 0.5), "#7F7F7F");
    EXPECT_EQ(mix("#abcdef", "#abcdef", 0.3), "#ABCDEF");
    EXPECT_EQ(mix("#123456", "#fedcba", 1.0), "#FEDCBA");
    EXPECT_EQ(mix("#123456", "#fedcba", 0.0), "#123456");
}

TEST(Colour, ShadeDarkensAndLightens) {
    EXPECT_EQ(shade("#F7E8AE", -0.05), "#EADCA5");
    EXPECT_EQ(shade("#808080", 0.5), "#BFBFBF");
    EXPECT_EQ(shade("#808080", 0.0), "#808080");
}

TEST(Colour, HexRgbAcceptsEitherCase) {
    EXPECT_EQ(hex_rgb("#FfA0c3"), (Rgb{255, 160, 195}));
    EXPECT_EQ(hex_rgb("#"), (Rgb{0, 0, 0})); // malformed input never reads past the end
}

TEST(Colour, PnTruncatesTowardZero) {
    EXPECT_EQ(Pn(-5, 280.0 / 340, 3), -12);
    EXPECT_EQ(Pn(5, 280.0 / 340, 3), 12);
    EXPECT_EQ(Pn(150, 1.0, 3), 450);
    EXPECT_EQ(Pn(150, 280.0 / 340, 3), 370);
}

TEST(Catalog, FallbacksFollowTheFirstEntries) {
    ASSERT_EQ(STYLES().size(), 3u);
    EXPECT_EQ(STYLES()[0].first, "skeuo");
    EXPECT_EQ(style_key_or_default("nope"), "skeuo");
    EXPECT_EQ(palette_key_or_first(*find_style("ink"), "yellow"), "rice");
    EXPECT_EQ(palette_key_or_first(*find_style("glass"), "dusk"), "dusk");
    EXPECT_EQ(font_file_for("幼圆"), "C:\\Windows\\Fonts\\SIMYOU.TTF");
    EXPECT_EQ(font_file_for("Comic Sans"), "C:\\Windows\\Fonts\\msyh.ttc");
    EXPECT_EQ(FONT_CHOICES().size(), 8u);
    EXPECT_EQ(find_style("glass")->find_palette("dusk")->bg_top, "#3A4460");
}
