// The glass backdrop without a window: a fake screen counts its readings and shows
// what the test puts there.
#include "probes.h"
#include "render/card/card_renderer.h"
#include "ui/note/glass_backdrop.h"

#include <gtest/gtest.h>

namespace pindrel {
namespace {

// These tests run a GlassBackdrop whose capture function is replaced by a lambda fed from the
// fixture's fields, so a test changes the screen by setting a field and then calling grab or
// refresh. The lambda also writes back the rectangle and the window ids it was handed. Two numbers
// carry most verdicts: readings tells whether the screen was asked at all, and serial() whether
// the outcome counts as a new backdrop.
class GlassBackdropTest : public ::testing::Test {
protected:
    void SetUp() override {
        probe(backdrop).capture() = [this](int x, int y, int w, int h,
                                           const std::vector<std::uintptr_t>& own,
                                           std::vector<std::uint8_t>& rgb) {
            ++readings;
            read = QRect(x, y, w, h);
            left_out = own;
            if (!works)
                return false;
            // Three bytes a pixel with no padding between rows: 60 by 40 makes 7200 bytes. With
            // short_by at 3 only 7197 arrive although the lambda still returns true, so the length
            // is the only sign of the lack.
            rgb.assign(static_cast<std::size_t>(w) * h * 3 - short_by, shade);
            if (dot >= 0)
                rgb[static_cast<std::size_t>(dot)] ^= 0xFF;
            return true;
        };
    }

    const Palette& pal = *style_or_default("glass").find_palette("light");
    GlassBackdrop backdrop{[] { return std::vector<std::uintptr_t>{7, 9}; }};
    const GlassBackdrop::Place place{{100, 50}, {60, 40}, 1.0};
    int readings = 0;
    QRect read;
    std::vector<std::uintptr_t> left_out;
    bool works = true;
    std::uint8_t shade = 90;
    int dot = -1;             // a byte of the reading turned over, when not -1
    std::size_t short_by = 0; // bytes the reading lacks
};

TEST_F(GlassBackdropTest, ANewReadingOfTheSamePixelsKeepsTheBackdropAnotherMakesItAnew) {
    // A QImage gets a new cache key when its pixels are written or another image takes its place,
    // so an equal key later proves the image was kept and not rebuilt with equal pixels.
    const qint64 first = backdrop.grab(place, pal).cacheKey();
    const int serial = backdrop.serial();
    EXPECT_EQ(readings, 1);
    EXPECT_EQ(read, QRect(100, 50, 60, 40));
    EXPECT_EQ(left_out, (std::vector<std::uintptr_t>{7, 9}));

    backdrop.refresh(place, pal);
    EXPECT_EQ(readings, 2) << "a refresh always reads";
    EXPECT_EQ(backdrop.serial(), serial) << "the same pixels: the same backdrop";
    EXPECT_EQ(backdrop.grab(place, pal).cacheKey(), first);

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    // The changes add up, since nothing is set back between rows: the turned byte stays turned
    // under the new shade. Losing the reading counts as a change too, but only once; a second
    // failure in a row leaves the serial alone.
    const Change changes[] = {
        {"one byte", [&] { dot = 1234; }},
        {"another shade", [&] { shade = 200; }},
        {"no reading", [&] { works = false; }},
        {"a reading again", [&] { works = true; }},
    };
    int expected = serial;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make();
        backdrop.refresh(place, pal);
        EXPECT_EQ(backdrop.serial(), ++expected);
        backdrop.refresh(place, pal);
        EXPECT_EQ(backdrop.serial(), expected) << "and kept while it stays";
    }
}

TEST_F(GlassBackdropTest, AGrabReadsAgainOnlyAfterAMoveAResizeOrBeingForgotten) {
    backdrop.grab(place, pal);
    backdrop.grab(place, pal);
    EXPECT_EQ(readings, 1);

    struct Case {
        const char* what;
        GlassBackdrop::Place at;
        bool forget;
    };
    // Each place is judged against the one before it. The last row repeats the place of the
    // second, so nothing but forget() can cause its reading.
    const Case cases[] = {
        {"moved", {{130, 50}, {60, 40}, 1.0}, false},
        {"resized", {{130, 50}, {80, 40}, 1.0}, false},
        {"forgotten", {{130, 50}, {80, 40}, 1.0}, true},
    };
    int expected_serial = backdrop.serial();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = readings;
        if (c.forget)
            backdrop.forget();
        const QImage& image = backdrop.grab(c.at, pal);
        EXPECT_EQ(readings, before + 1);
        EXPECT_EQ(image.size(), c.at.size);
        // The same pixels elsewhere are another backdrop: the card must be drawn over it.
        EXPECT_EQ(backdrop.serial(), ++expected_serial);
        EXPECT_EQ(read.topLeft(), c.at.at);
    }
}

TEST_F(GlassBackdropTest, WithoutAWholeReadingTheBackdropIsThePalettesGradient) {
    const QImage gradient = fallback_backdrop(60, 40, pal).convertToFormat(QImage::Format_RGB32);
    for (const bool broken_reader : {true, false}) {
        SCOPED_TRACE(broken_reader ? "the reading fails" : "the reading is short");
        // A new backdrop each round holds no earlier reading that could hide the failure. It
        // borrows the fixture's lambda, so works and short_by steer it as well.
        GlassBackdrop fresh{[] { return std::vector<std::uintptr_t>{}; }};
        probe(fresh).capture() = probe(backdrop).capture();
        works = !broken_reader;
        short_by = broken_reader ? 0 : 3;
        const QImage image = fresh.grab(place, pal).convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(image, gradient);
    }
    works = true;
    short_by = 0;
    // The counterpart: a whole reading must differ from the gradient, or the loop above would also
    // pass with a backdrop that never used its reading.
    const QImage read_one = backdrop.grab(place, pal).convertToFormat(QImage::Format_RGB32);
    EXPECT_NE(read_one, gradient);
}

TEST_F(GlassBackdropTest, AScaledScreenIsReadInItsOwnPixelsAndDrawnAtTheWindowsSize) {
    // At 1.5 the odd 101 and 61 land on halves, where cutting off would give 151 and 91; 50 and 40
    // come out whole as 75 and 60.
    const GlassBackdrop::Place scaled{{101, 50}, {61, 40}, 1.5};
    const QImage& image = backdrop.grab(scaled, pal);
    EXPECT_EQ(read, QRect(152, 75, 92, 60)); // 151.5 and 91.5 rounded away from zero
    EXPECT_EQ(image.size(), QSize(61, 40));
}

} // namespace
} // namespace pindrel
