// Two monitors on one X screen: a note on the second one opens its menu on that monitor,
// pulled back inside that monitor's own right and bottom edges, with or without the
// style panel open.
#include "harness.h"

#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

// A 1920 x 1080 primary and, right of it, a 1280 x 1024 monitor: lower than the primary,
// so a clamp to the primary's height shows.
const QSize WIDE(3200, 1080);
const QRect SECOND(1920, 0, 1280, 1024);
const QRect NOTE(SECOND.right() + 1 - 340, SECOND.bottom() + 1 - 384, 340, 380);
// On the card right of the body, clear of the header's buttons.
const QPoint ON_CARD(NOTE.width() - 12, 200);

Json note_record(const QRect& r) {
    return paper_note(1, "second", r);
}

// Runs xrandr on the display and waits for it.
int xrandr(const XServer& x, const std::vector<std::string>& args) {
    Process p("/usr/bin/xrandr", args, x.env());
    return p.wait(10s).value_or(-1);
}

TEST(Monitors, TheMenuOpensOnTheSecondMonitorInsideItsEdges) {
    XServer x(WIDE);
    ASSERT_EQ(xrandr(x, {"--setmonitor", "primary", "1920/508x1080/286+0+0", "screen"}), 0);
    ASSERT_EQ(xrandr(x, {"--setmonitor", "second", "1280/339x1024/271+1920+0", "none"}), 0);
    Sandbox home;
    write_text(home.data_dir() / "notes.json", Json::array({note_record(NOTE)}).dump(2));
    Process app = start_program(x, home);
    auto notes = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(notes) << app.stderr_text();
    ASSERT_EQ(notes->front().geometry, NOTE) << "the note left its place on the second monitor";

    const QPoint at = NOTE.topLeft() + ON_CARD;
    ASSERT_EQ(x.click(at, 3), 0);
    auto menu = x.wait_for_window_of_width(app.pid(), 220);
    ASSERT_TRUE(menu) << "no menu window";
    // Too near both edges: pulled back by its size plus 8 from the second monitor's.
    EXPECT_EQ(menu->geometry, QRect(SECOND.right() + 1 - 228, SECOND.bottom() + 1 - 342, 220, 334));

    // The style panel opens beside it, the whole menu moving left within the same monitor.
    const QPoint style = menu->geometry.topLeft() + QPoint(100, 108);
    ASSERT_EQ(x.move_pointer(style), 0);
    auto wide = x.wait_for_window_of_width(app.pid(), 440);
    ASSERT_TRUE(wide) << "hovering the style entry opened no sub-panel";
    EXPECT_EQ(wide->geometry, QRect(SECOND.right() + 1 - 448, SECOND.bottom() + 1 - 342, 440, 334));

    ASSERT_EQ(x.xdotool({"key", "Escape"}), 0);
    EXPECT_TRUE(wait_until([&] { return x.windows(app.pid()).size() == 1; }));
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace pindrel::e2e
