/*
 * Pins down colour arithmetic and the catalogue's fallbacks to exact values. The arithmetic tests
 * go from hex text to Rgba, through mix or shade, and back to hex, so a rounding change of a
 * single step shows up. The catalogue tests check which entry is used when a key or font name is
 * unknown.
 */
#include "core/look/catalog.h"
#include "core/look/colour.h"

#include <gtest/gtest.h>

#include <ostream>

namespace pindrel {
// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of Rgba;
// failures then show the hex form.
void PrintTo(const Rgba& c, std::ostream* os) {
    *os << rgb_hex(c);
}
} // namespace pindrel

using namespace pindrel;

namespace {

// `t` is the share of `b`: 0 gives `a` and 1 gives `b`.
std::string mixed(const char* a, const char* b, double t) {
    return rgb_hex(mix(hex_rgb(a), hex_rgb(b), t));
}

std::string shaded(const char* colour, double factor) {
    return rgb_hex(shade(hex_rgb(colour), factor));
}

} // namespace

// The final value is truncated, not the step: from 255 to 0 at one half, 127.5 becomes 127 (7F).
// Truncating the step would give 255 - 127 = 128 (80).
TEST(Colour, MixTruncatesTowardZeroBothWays) {
    EXPECT_EQ(mixed("#000000", "#FFFFFF", 0.5), "#7F7F7F");
    EXPECT_EQ(mixed("#FFFFFF", "#000000", 0.5), "#7F7F7F");
    EXPECT_EQ(mixed("#abcdef", "#abcdef", 0.3), "#ABCDEF");
    EXPECT_EQ(mixed("#123456", "#fedcba", 1.0), "#FEDCBA");
    EXPECT_EQ(mixed("#123456", "#fedcba", 0.0), "#123456");
    EXPECT_EQ(mixed("#00000000", "#FFFFFFFF", 0.5), "#7F7F7F7F"); // alpha mixes alike
}

// A negative factor scales toward black: 247 * 0.95 = 234.65 gives 234 (EA). A positive one moves
// toward white: 128 + 127 * 0.5 = 191.5 gives 191 (BF).
TEST(Colour, ShadeDarkensAndLightensAndKeepsAlpha) {
    EXPECT_EQ(shaded("#F7E8AE", -0.05), "#EADCA5");
    EXPECT_EQ(shaded("#808080", 0.5), "#BFBFBF");
    EXPECT_EQ(shaded("#808080", 0.0), "#808080");
    EXPECT_EQ(shaded("#80808040", -0.5), "#40404040");
}

TEST(Colour, HexRgbAcceptsEitherCase) {
    EXPECT_EQ(hex_rgb("#FfA0c3"), (Rgba{255, 160, 195, 255}));
    EXPECT_EQ(hex_rgb("#FfA0c380"), (Rgba{255, 160, 195, 128}));
}

// Text that is no colour still reads as one, never past its end: a malformed digit is 0,
// a colour pair cut short is 0, and a colour without a whole alpha pair is opaque.
TEST(Colour, HexRgbReadsMalformedTextDigitByDigit) {
    struct Case {
        const char* text;
        Rgba colour;
    };
    // The first character is skipped whatever it is, so "123456" reads as 23, 45 and a lone 6,
    // which counts as 0. In "#123456zz" the alpha pair is present but malformed, hence 0 and not
    // opaque.
    const Case cases[] = {
        {"", {0, 0, 0, 255}},
        {"#", {0, 0, 0, 255}},
        {"#12", {0x12, 0, 0, 255}},
        {"#12345", {0x12, 0x34, 0, 255}},
        {"#GG3456", {0, 0x34, 0x56, 255}},
        {"#1G3456", {0x10, 0x34, 0x56, 255}},
        {"123456", {0x23, 0x45, 0, 255}},
        {"#1234567", {0x12, 0x34, 0x56, 255}},
        {"#123456zz", {0x12, 0x34, 0x56, 0}},
        {"#12345678 and more", {0x12, 0x34, 0x56, 0x78}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hex_rgb(c.text), c.colour) << '"' << c.text << '"';
}

TEST(Colour, WritesOpaqueColoursAsSixDigitsAndOthersWithAlpha) {
    for (const char* text : {"#3A4460", "#010203", "#FFFFFF", "#12345678", "#00000000"})
        EXPECT_EQ(rgb_hex(hex_rgb(text)), text);
    EXPECT_EQ(rgb_hex(hex_rgb("#abcdefFF")), "#ABCDEF");
}

// 5 * 280 / 340 * 3 is about 12.35, so the negative case gives -12, where rounding down would give
// -13.
TEST(Colour, PnTruncatesTowardZero) {
    EXPECT_EQ(Pn(-5, 280.0 / 340, 3), -12);
    EXPECT_EQ(Pn(5, 280.0 / 340, 3), 12);
    EXPECT_EQ(Pn(150, 1.0, 3), 450);
    EXPECT_EQ(Pn(150, 280.0 / 340, 3), 370);
}

TEST(Catalog, FallbacksFollowTheFirstEntries) {
    // Asserted, not just expected, because the next line indexes the list.
    ASSERT_EQ(STYLES().size(), 3u);
    EXPECT_EQ(STYLES()[0].first, "skeuo");
    EXPECT_EQ(style_key_or_default("nope"), "skeuo");
    EXPECT_EQ(palette_key_or_first(*find_style("ink"), "yellow"), "rice");
    EXPECT_EQ(palette_key_or_first(*find_style("glass"), "dusk"), "dusk");
    EXPECT_EQ(font_file_for("幼圆"), "C:\\Windows\\Fonts\\SIMYOU.TTF");
    EXPECT_EQ(font_file_for("Comic Sans"), "C:\\Windows\\Fonts\\msyh.ttc");
    EXPECT_EQ(FONT_CHOICES().size(), 8u);
    EXPECT_EQ(rgb_hex(find_style("glass")->find_palette("dusk")->bg_top), "#3A4460");
    EXPECT_EQ(rgb_hex(TRANSPARENT), "#010203");
}
