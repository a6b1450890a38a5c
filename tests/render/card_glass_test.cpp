// The glass backdrop: tint, body colour sample, fall-back gradient, capture treatment
// and the debug dump.
#include "card_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pindrel;
using namespace pindrel::test;

namespace {

constexpr int W = 1020, H = 1140;

QImage filled(int w, int h, QColor colour) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(colour);
    return img;
}

// Rows 0..199 and columns 0..164 in a, the rest in b: the sample point (window pixel
// (170, 209)) lies in b, near enough to both borders that a misplaced sample misses it.
QImage two_tone(QColor a, QColor b) {
    QImage img = filled(340, 380, b);
    for (int y = 0; y < 380; ++y)
        for (int x = 0; x < 340; ++x)
            if (y < 200 || x < 165)
                img.setPixelColor(x, y, a);
    return img;
}

// What painting r, g, b at alpha a over an opaque dst should give, rounded to the nearest value.
// White at 95 over (100, 150, 200): red is 95 + 100 * 160 / 255 = 157.7, so 158, and the whole
// result is (158, 189, 220).
QColor over(QColor dst, int r, int g, int b, int a) {
    auto ch = [a](int s, int d) { return int(s * a / 255.0 + d * (255 - a) / 255.0 + 0.5); };
    return QColor(ch(r, dst.red()), ch(g, dst.green()), ch(b, dst.blue()));
}

// Sets the dump path for one scope; a null value unsets the variable, while "" leaves it set but
// empty. The destructor clears it and does not put an earlier value back, so guards must follow
// one another, not nest.
struct EnvGuard {
    explicit EnvGuard(const char* value) {
        if (value)
            qputenv("PINDREL_DEBUG_CARD", value);
        else
            qunsetenv("PINDREL_DEBUG_CARD");
    }
    ~EnvGuard() { qunsetenv("PINDREL_DEBUG_CARD"); }
};

TEST(CardGlassTint, DarkPaletteDarkensOthersLighten) {
    const QColor back(100, 150, 200), other(20, 220, 30);
    struct Case {
        const char* palette;
        QColor expected;
    };
    for (const Case& c : {Case{"dusk", over(back, 35, 43, 66, 140)},
                          Case{"light", over(back, 255, 255, 255, 95)}}) {
        SCOPED_TRACE(c.palette);
        CardState st = card_state("glass", c.palette);
        st.backdrop = two_tone(other, back);
        const CardResult card = render_card_full(st);
        // Image pixel (510, 627) is window pixel (170, 209) times three. It lies below the bands
        // at the top, which end at 450, so the tinted backdrop shows there on its own.
        const QColor sample = rgb_at(card.image, W / 2, int(0.55 * H));
        EXPECT_TRUE(near(sample, c.expected, 1))
            << sample.red() << "," << sample.green() << "," << sample.blue();
        ASSERT_TRUE(card.text_bg.has_value());
        // The published body colour is the sampled pixel moved 30 % toward white: a red of 158
        // becomes 158 + 0.3 * 97 = 187.
        EXPECT_EQ(rgb_hex(*card.text_bg), rgb_hex(mix(rgba_of(sample), OPAQUE_WHITE, 0.3)));
    }
}

TEST(CardGlassTint, OtherDecorsPublishNoBodyColour) {
    for (const char* style : {"skeuo", "ink"})
        EXPECT_FALSE(render_card(card_state(style, "")).text_bg.has_value()) << style;
}

// Each band is 380 / 10 = 38 rows, and band i is mixed i / 9 of the way, so the first and last are
// the pure palette colours. Row 38 already has the second band's colour, and row 200 lies in band
// 5 (200 / 38 = 5.3).
TEST(CardFallback, TenBandsFromTopToBottomColour) {
    const Palette& pal = *style_or_default("glass").find_palette("dusk");
    const QImage img = fallback_backdrop(340, 380, pal);
    ASSERT_EQ(img.size(), QSize(340, 380));
    EXPECT_EQ(rgb_at(img, 0, 0), hex(pal.bg_top));
    EXPECT_EQ(rgb_at(img, 339, 379), hex(pal.bg_bottom));
    EXPECT_EQ(rgb_at(img, 100, 37), hex(pal.bg_top));
    EXPECT_EQ(rgb_at(img, 100, 38), hex(mix(pal.bg_top, pal.bg_bottom, 1 / 9.0))); // shared row
    EXPECT_EQ(rgb_at(img, 100, 200), hex(mix(pal.bg_top, pal.bg_bottom, 5 / 9.0)));
    EXPECT_EQ(qAlpha(img.pixel(5, 5)), 255);
    // Too small a size is raised to 2 a side rather than giving an empty image.
    EXPECT_EQ(fallback_backdrop(1, 0, pal).size(), QSize(2, 2));
}

TEST(CardFallback, MissingCaptureShowsTheGradientTinted) {
    CardState st = card_state("glass", "light");
    // No backdrop is set here; the card must then match, body colour included, one that is handed
    // the gradient explicitly.
    const CardResult none = render_card_full(st);
    st.backdrop = fallback_backdrop(340, 380, *st.pal);
    const CardResult explicit_fallback = render_card_full(st);
    EXPECT_EQ(none.image, explicit_fallback.image);
    EXPECT_EQ(none.text_bg, explicit_fallback.text_bg);
    // Window row 209 lies in band 5.
    const QColor band = hex(mix(st.pal->bg_top, st.pal->bg_bottom, 5 / 9.0));
    EXPECT_TRUE(near(rgb_at(none.image, W / 2, int(0.55 * H)), over(band, 255, 255, 255, 95), 1));
}

TEST(CardBackdrop, CaptureIsBlurredBrightenedAndOpaque) {
    QImage flat = filled(60, 50, QColor(100, 100, 100));
    flat.setPixelColor(3, 3, QColor(0, 0, 0, 0)); // a stray transparent pixel
    const QImage out = backdrop_from_capture(flat);
    ASSERT_EQ(out.size(), QSize(60, 50));
    EXPECT_TRUE(near(rgb_at(out, 30, 25), QColor(112, 112, 112), 1));
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(qAlpha(out.pixel(x, y)), 255) << x << "," << y;

    // A hard edge is spread over tens of pixels (sigma 18).
    QImage edge = filled(200, 20, QColor(0, 0, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 100; x < 200; ++x)
            edge.setPixelColor(x, y, QColor(200, 200, 200));
    const QImage soft = backdrop_from_capture(edge);
    EXPECT_GT(qRed(soft.pixel(80, 10)), 20);
    EXPECT_LT(qRed(soft.pixel(120, 10)), 200);
    // At the step the blur averages 0 and 200 to 100, which brightening takes to 112 as in the
    // flat image above. The tolerance allows for the step lying between columns 99 and 100, not on
    // a pixel's centre.
    EXPECT_TRUE(near(rgb_at(soft, 100, 10), QColor(112, 112, 112), 6));

    EXPECT_TRUE(backdrop_from_capture(QImage()).isNull());
}

// The variable has to be read at each render, not once per process: the same run renders with it
// set, unset, empty and pointing nowhere.
TEST(CardDump, EachGlassRenderWritesTheTintedBackdrop) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("card.png");
    CardState glass = card_state("glass", "light");
    glass.backdrop = filled(340, 380, QColor(100, 150, 200));
    {
        EnvGuard env(path.toLocal8Bit().constData());
        render_card(card_state("skeuo", "yellow"));
        EXPECT_FALSE(QFile::exists(path)); // paper has no backdrop

        render_card(glass);
        QImage dumped(path);
        ASSERT_EQ(dumped.size(), QSize(W, H));
        // Backdrop and tint only: no bands, outlines or header.
        const QColor tinted = over(QColor(100, 150, 200), 255, 255, 255, 95);
        // These points show how early the dump is taken: on a finished card (510, 20) has the
        // colour of the first band, and the corner at (0, 0) is cut away by the mask, while here
        // it is opaque.
        EXPECT_TRUE(near(rgb_at(dumped, 510, 20), tinted, 1));
        EXPECT_TRUE(near(rgb_at(dumped, 4, 4), tinted, 1));
        EXPECT_EQ(qAlpha(dumped.pixel(0, 0)), 255);

        // The next render overwrites it, also when its background comes from the cache.
        ASSERT_TRUE(QFile::remove(path));
        // The state is unchanged since the last render, and the file was just removed, so finding
        // it again proves a second write.
        render_card(glass);
        EXPECT_TRUE(QFile::exists(path));
    }
    ASSERT_TRUE(QFile::remove(path));
    // Unset and empty both mean no dump. The cast gives the two list elements one type, without
    // which the loop would not compile.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        EnvGuard env(value);
        render_card(glass);
        EXPECT_FALSE(QFile::exists(path));
        // An empty folder also rules out a dump under some other name.
        EXPECT_TRUE(QDir(dir.path()).isEmpty());
    }
    // An unwritable path changes nothing about the render.
    EnvGuard env(dir.filePath("missing/folder/card.png").toLocal8Bit().constData());
    const CardResult card = render_card(glass);
    EXPECT_EQ(card.image.size(), QSize(340, 380));
    EXPECT_TRUE(card.text_bg.has_value());
}

} // namespace
