// Where a note's window opens from what its record holds, and where it goes when the
// screens change.
#include "render/card/note_placement.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using namespace pindrel;

namespace {

constexpr int HEADER_H = 40;
const QSize MINIMUM(280, 230);
const std::vector<QRect> ONE = {QRect(0, 0, 1280, 800)};
const std::vector<QRect> TWO = {QRect(0, 0, 1280, 800), QRect(1280, 0, 1920, 1080)};

std::string text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// The whole header band on one screen, and the window no larger than that screen.
void expect_header_on_a_screen(const QRect& window, const std::vector<QRect>& screens) {
    const QRect band(window.topLeft(), QSize(window.width(), HEADER_H));
    bool on_one = false;
    for (const QRect& screen : screens)
        on_one = on_one || (screen.contains(band) && window.width() <= screen.width() &&
                            window.height() <= screen.height());
    EXPECT_TRUE(on_one) << text(window);
}

struct Opening {
    QRect stored;
    QRect opens;
};

// Each stored rectangle opens where the case says, with a header the pointer can grab,
// and a window that was moved has its whole header band on a screen.
template <std::size_t N>
void expect_openings(const Opening (&cases)[N], const std::vector<QRect>& screens) {
    for (const Opening& c : cases) {
        const QRect got = opening_rect(c.stored, screens, MINIMUM, HEADER_H);
        EXPECT_EQ(got, c.opens) << text(c.stored) << " opened at " << text(got);
        EXPECT_TRUE(header_reachable(got, screens, HEADER_H)) << text(c.stored);
        if (got.topLeft() != c.stored.topLeft())
            expect_header_on_a_screen(got, screens);
    }
}

TEST(StoredPixels, AnyNumberRoundsToTheNearestPixelWithinBounds) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Json value;
        int pixels;
    };
    const Case cases[] = {
        {170, 170},
        {Json::parse("170.0"), 170},
        {170.6, 171},
        {Json::parse("1.7e2"), 170},
        {170.4, 170},
        {170.5, 171},
        {-170.5, -171},
        {-0.0, 0},
        {-40, -40},
        {Json::parse("1e300"), GEOMETRY_BOUND},
        {Json::parse("-1e300"), -GEOMETRY_BOUND},
        {inf, GEOMETRY_BOUND},
        {-inf, -GEOMETRY_BOUND},
        {Json::parse("18446744073709551615"), GEOMETRY_BOUND},
        {Json::parse("-9223372036854775808"), -GEOMETRY_BOUND},
        {2147483648.0, GEOMETRY_BOUND},
        // Not numbers: the value used when the member is absent.
        {std::nan(""), 77},
        {" 170.5 ", 171}, // a number in a string, as a hand-edited file may hold it
        {"", 77},
        {"170px", 77},
        {nullptr, 77},
        {true, 77},
        {Json::array({170}), 77},
    };
    for (const Case& c : cases) {
        const Json record = {{"id", 1}, {"x", c.value}};
        EXPECT_EQ(stored_pixels(record, "x", 77), c.pixels) << c.value.dump();
    }
    EXPECT_EQ(stored_pixels(Json{{"id", 1}}, "x", 77), 77);
    EXPECT_EQ(stored_pixels(Json{{"id", 1}}, "x", 1LL << 40), GEOMETRY_BOUND);
}

TEST(StoredRect, PlaceByIdAndSizeNoSmallerThanTheMinimum) {
    EXPECT_EQ(stored_rect(Json::parse(R"({"id": 3})"), 3, MINIMUM), QRect(204, 196, 340, 380));
    EXPECT_EQ(stored_rect(Json::parse(R"({"id": 3, "w": 100, "h": -5})"), 3, MINIMUM),
              QRect(204, 196, 280, 230));
    EXPECT_EQ(
        stored_rect(Json::parse(R"({"x": 170.0, "y": 155.6, "w": 1.7e2, "h": 400.4})"), 1, MINIMUM),
        QRect(170, 156, 280, 400));
    // The largest id places its note far off, still within int.
    const QRect far = stored_rect(Json::object(), (1LL << 53) - 1, MINIMUM);
    EXPECT_EQ(far.topLeft(), QPoint(GEOMETRY_BOUND, GEOMETRY_BOUND));
}

TEST(OpeningRect, NoLargerThanItsScreenAndWithAHeaderThePointerCanGrab) {
    constexpr int B = GEOMETRY_BOUND;
    const Opening cases[] = {
        {{100, 100, 340, 380}, {100, 100, 340, 380}},
        {{170, 156, 20000, 20000}, {170, 156, 1280, 800}},
        {{-B, -B, B, B}, {0, 0, 1280, 800}},
        {{B, B, 280, 230}, {1000, 570, 280, 230}},
        // Header above the top edge: 10 of its 40 pixels would show.
        {{100, -30, 340, 380}, {100, 0, 340, 380}},
        {{100, -15, 340, 380}, {100, -15, 340, 380}},
        {{100, 790, 340, 380}, {100, 420, 340, 380}},
        {{100, 780, 340, 380}, {100, 780, 340, 380}},
        // Off the left edge with only the buttons (the close button first) left on screen.
        {{-300, 50, 340, 380}, {0, 50, 340, 380}},
        {{-200, 50, 340, 380}, {0, 50, 340, 380}},
        {{-100, 50, 340, 380}, {-100, 50, 340, 380}},
        // Off the right edge the header's grip is on screen first.
        {{1200, 100, 340, 380}, {1200, 100, 340, 380}},
        {{1250, 100, 340, 380}, {940, 100, 340, 380}},
        {{5000, 4000, 340, 380}, {940, 420, 340, 380}},
        {{-2000, -2000, 340, 380}, {0, 0, 340, 380}},
        {{-2000, 300, 20000, 380}, {0, 300, 1280, 380}},
    };
    expect_openings(cases, ONE);
    EXPECT_EQ(opening_rect({5000, 5000, 20000, 380}, {}, MINIMUM, HEADER_H),
              QRect(5000, 5000, 20000, 380));
}

TEST(OpeningRect, TheNearestOfSeveralScreensAndItsOwnSize) {
    const Opening cases[] = {
        {{3500, 900, 340, 380}, {2860, 700, 340, 380}},
        {{100, 900, 340, 380}, {100, 420, 340, 380}},
        {{1500, 850, 340, 380}, {1500, 850, 340, 380}},
        {{1500, 1200, 340, 380}, {1500, 700, 340, 380}},
        // Across the two, with enough of the grip on the second.
        {{1260, 100, 340, 380}, {1260, 100, 340, 380}},
        // Sized by the screen it opens on, also when it is moved there.
        {{1500, 100, 20000, 20000}, {1500, 100, 1920, 1080}},
        {{100, 100, 20000, 20000}, {100, 100, 1280, 800}},
        {{5000, 100, 20000, 20000}, {1280, 0, 1920, 1080}},
    };
    expect_openings(cases, TWO);
}

TEST(OpeningRect, APanelAlongTheTopIsNoPlaceForTheHeader) {
    const std::vector<QRect> below_panel = {QRect(0, 30, 1280, 770)};
    EXPECT_EQ(opening_rect({100, 0, 340, 380}, below_panel, MINIMUM, HEADER_H),
              QRect(100, 30, 340, 380));
}

TEST(RescuedRect, OnlyWindowsWhoseHeaderCannotBeGrabbedMove) {
    EXPECT_EQ(rescued_rect({100, 100, 340, 380}, ONE, MINIMUM, HEADER_H), std::nullopt);
    EXPECT_EQ(rescued_rect({1200, 100, 340, 380}, ONE, MINIMUM, HEADER_H), std::nullopt);
    EXPECT_EQ(rescued_rect({-300, 50, 340, 380}, ONE, MINIMUM, HEADER_H), QRect(0, 50, 340, 380));
    // The second monitor went: onto the first, smaller, screen, and no larger than it.
    EXPECT_EQ(rescued_rect({1500, 100, 1920, 1080}, ONE, MINIMUM, HEADER_H),
              QRect(0, 0, 1280, 800));
    EXPECT_EQ(rescued_rect({5000, 5000, 340, 380}, {}, MINIMUM, HEADER_H), std::nullopt);
    // A screen smaller than the smallest note: the note keeps its smallest size, top-left
    // part on the screen.
    EXPECT_EQ(rescued_rect({900, 900, 340, 380}, {QRect(0, 0, 200, 100)}, MINIMUM, HEADER_H),
              QRect(0, 0, 280, 230));
}

} // namespace
