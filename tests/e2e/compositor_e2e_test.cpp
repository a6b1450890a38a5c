// The rounded rim of cards and menus on a real X server, with and without a compositing
// manager (xcompmgr), which may start and stop while the program runs.
#include "harness.h"

#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

const QRect NOTE(200, 150, 340, 380);

// Pixels of the block well between the panel (its outline included) and what lies
// behind: the rim of the menu's black edge mixed into the desktop. Mixed toward the key,
// that rim is black as well.
int mixed(const QImage& block, int behind_grey) {
    int n = 0;
    for (int y = 0; y < block.height(); ++y)
        for (int x = 0; x < block.width(); ++x) {
            const int g = qGray(block.pixel(x, y));
            n += g >= 96 && g <= behind_grey - 24;
        }
    return n;
}

// What card_rim tells of a card, for the menu, whose panel has a black edge.
bool menu_rim(const XServer& x, const QRect& window, bool blended) {
    for (Corner corner : {Corner::TopLeft, Corner::BottomRight}) {
        const QImage block = corner_block(x, window, corner);
        const int behind_grey = qGray(behind(block, corner));
        if (behind_grey < 160)
            return false; // the menu's own black would be in the corner
        if (blended != (mixed(block, behind_grey) >= 2))
            return false;
    }
    return true;
}

TEST(Compositor, TheRimBlendsIntoTheDesktopWhileACompositorRuns) {
    XServer x;
    x.paint_root(Qt::white);
    Sandbox home;
    write_text(home.data_dir() / "notes.json", Json::array({paper_note(1, "rim", NOTE)}).dump(2));
    Process app = start_program(x, home);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 1)) << app.stderr_text();
    // Opens the menu on the card, checks its rim and closes it again.
    auto check_menu = [&](bool blended, const char* artifact) {
        const QPoint on_card = NOTE.topLeft() + QPoint(10, 200);
        ASSERT_EQ(x.click(on_card, 3), 0);
        auto wins = x.wait_for_windows(app.pid(), 2);
        ASSERT_TRUE(wins) << "no menu opened";
        const QRect menu = wins->back().geometry;
        EXPECT_TRUE(wait_until([&] { return menu_rim(x, menu, blended); }, 10s))
            << save_artifact(x.screenshot(menu.adjusted(-4, -4, 4, 4)), artifact);
        ASSERT_EQ(x.xdotool({"key", "Escape"}), 0);
        ASSERT_TRUE(x.wait_for_windows(app.pid(), 1)) << "the menu did not close";
    };

    // Without a compositor the window shape cuts the corners, as it always did.
    EXPECT_TRUE(wait_until([&] { return card_rim(x, NOTE, false); }, 10s))
        << save_artifact(x.screenshot(NOTE), "shaped.png");

    // A compositor that starts later is followed: the rim now blends.
    Compositor cm(x);
    EXPECT_TRUE(wait_until([&] { return card_rim(x, NOTE, true); }, 10s))
        << save_artifact(x.screenshot(NOTE), "blended.png");

    // So does the menu's.
    check_menu(true, "menu-blended.png");

    // And one that stops: the shape is back.
    cm.stop();
    EXPECT_TRUE(wait_until([&] { return card_rim(x, NOTE, false); }, 10s))
        << save_artifact(x.screenshot(NOTE), "shaped-again.png");
    check_menu(false, "menu-shaped.png");
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace pindrel::e2e
