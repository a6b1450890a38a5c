#include "menu_model.h"
#include "render/menu/menu_renderer.h"

#include <gtest/gtest.h>

using namespace pindrel;
using namespace pindrel::menu;

namespace {

TEST(MenuGeometry, NoteMenuHeightAndBands) {
    const auto items = test::note_menu(nullptr);
    EXPECT_EQ(_height(items), 334);
    const std::vector<Band> expected = {{8, 44},    {44, 80},   {80, 90},   {90, 126},
                                        {126, 162}, {162, 198}, {198, 208}, {208, 244},
                                        {244, 280}, {280, 290}, {290, 326}};
    EXPECT_EQ(item_bands(items), expected);
}

TEST(MenuGeometry, LookupByHeightSkipsSeparatorsAndMargins) {
    const auto items = test::note_menu(nullptr);
    struct Case {
        int y;
        int index;
    };
    for (const Case c : {Case{7, -1},
                         {8, 0},
                         {43, 0},
                         {44, 1},
                         {79, 1},
                         {80, -1},
                         {89, -1},
                         {90, 3},
                         {162, 5},
                         {197, 5},
                         {198, -1},
                         {208, 7},
                         {289, -1},
                         {290, 10},
                         {325, 10},
                         {326, -1},
                         {333, -1},
                         {500, -1},
                         {-20, -1}})
        EXPECT_EQ(_item_at(items, c.y), c.index) << "y = " << c.y;
}

TEST(MenuGeometry, SubPanelHeights) {
    const auto fonts = test::font_entries(nullptr);
    EXPECT_EQ(_sub_height(fonts), 304);
    const std::vector<Band> bands = item_bands(fonts);
    EXPECT_EQ(bands.front().top, 8);
    EXPECT_EQ(bands.back().bottom, 296);
    EXPECT_EQ(_sub_item_at(fonts, 295), 7);
    EXPECT_EQ(_sub_item_at(fonts, 296), -1);

    // The window: the main height unless the sub-panel with its extra margins is taller.
    EXPECT_EQ(window_height(334, true, 304), 334);
    EXPECT_EQ(window_height(334, true, 0), 334); // an empty sub-panel
    std::vector<MenuItem> twelve(12, test::entry(MenuKind::cmd, "x", nullptr));
    EXPECT_EQ(_sub_height(twelve), 12 * 36 + 16);
    EXPECT_EQ(window_height(334, true, _sub_height(twelve)), 12 * 36 + 32);
    EXPECT_EQ(window_height(334, false, 448), 334);
}

TEST(MenuGeometry, PlacementKeepsTheMenuInsideTheAnchorsScreen) {
    struct Case {
        QPoint anchor;
        bool sub;
        QRect area;
        QRect expected;
    };
    const QRect hd(0, 0, 1920, 1080);
    const QRect small(0, 0, 1366, 768);
    // A second monitor right of a 1920-wide primary, a panel taking 40 at its top; and
    // one left of the primary, at negative coordinates.
    const QRect second(1920, 40, 1280, 984);
    const QRect left_of(-1280, -200, 1280, 1024);
    const Case cases[] = {
        {{100, 200}, false, hd, {100, 200, 220, 334}},
        {{100, 200}, true, hd, {100, 200, 440, 334}},
        // Near the corner: pulled back by its size plus 8, the whole menu moving left
        // while a sub-panel is open.
        {{1920 - 120, 1080 - 180}, false, hd, {1920 - 228, 1080 - 342, 220, 334}},
        {{1920 - 120, 1080 - 180}, true, hd, {1920 - 448, 1080 - 342, 440, 334}},
        {{1366 - 120, 768 - 180}, false, small, {1366 - 228, 768 - 342, 220, 334}},
        {{1366 - 120, 768 - 180}, true, small, {1366 - 448, 768 - 342, 440, 334}},
        // Exactly fitting stays where it is.
        {{1920 - 220, 1080 - 334}, false, hd, {1920 - 220, 1080 - 334, 220, 334}},
        // Negative anchors, and screens too small for the menu, still give at least 4.
        {{-50, -300}, false, hd, {4, 4, 220, 334}},
        {{-50, -300}, true, hd, {4, 4, 440, 334}},
        {{250, 300}, true, QRect(0, 0, 300, 200), {4, 4, 440, 334}},
        // On the second monitor the rule applies to its own edges, not the primary's.
        {{2300, 320}, false, second, {2300, 320, 220, 334}},
        {{3200 - 100, 1024 - 100}, false, second, {3200 - 228, 1024 - 342, 220, 334}},
        {{3200 - 100, 1024 - 100}, true, second, {3200 - 448, 1024 - 342, 440, 334}},
        {{1930, 45}, false, second, {1930, 45, 220, 334}},
        // A tiny second monitor keeps the menu 4 inside its top-left corner.
        {{2000, 100}, true, QRect(1920, 50, 300, 200), {1924, 54, 440, 334}},
        {{-100, 700}, false, left_of, {-228, 824 - 342, 220, 334}},
        {{-1290, -300}, false, left_of, {-1276, -196, 220, 334}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_place(c.anchor, 334, c.sub, 304, c.area), c.expected)
            << c.anchor.x() << "," << c.anchor.y() << " sub " << c.sub;
}

} // namespace
