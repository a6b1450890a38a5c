#include "menu_core_probe.h"
#include "menu_model.h"
#include "render/menu/menu_core.h"

#include <gtest/gtest.h>

using namespace pindrel;

namespace {

// The core with its effects recorded instead of shown.
class FakeMenu : public MenuCore {
public:
    FakeMenu(std::vector<MenuItem> items, QPoint anchor = {100, 100}, QSize screen = {1920, 1080})
        : MenuCore(std::move(items), anchor.x(), anchor.y()), screen(screen) {
        _place();
    }

    void close() override { ++closes; }
    // Runs what a press chose, as the event loop would after the handler.
    void run_pending() {
        for (auto& cmd : pending)
            cmd();
        pending.clear();
    }

    int hover() const { return _hover; }
    int sub_idx() const { return _sub_idx; }
    int sub_hover() const { return _sub_hover; }
    int win_w() const { return _win_w; }
    bool sub_open() const { return _sub_items != nullptr; }

    QSize screen;
    QRect rect;
    int places = 0;
    int renders = 0;
    int closes = 0;
    bool pointing = false;
    std::vector<std::function<void()>> pending;

protected:
    QRect _screen_area() const override { return QRect(QPoint(0, 0), screen); }
    void _move_window(const QRect& r) override {
        rect = r;
        ++places;
    }
    void render() override { ++renders; }
    void _set_pointing(bool p) override { pointing = p; }
    void _run_after_close(std::function<void()> cmd) override { pending.push_back(cmd); }
};

// Rows of the note menu: 20 on "新建便条", 60 "便签 / 待办", 85 a separator, 100 "外观风格",
// 140 "主题颜色", 170 "字体", 220 "置顶显示", 260 "开机自启", 300 "退出应用".
TEST(MenuCore, MotionHighlightsOpensSwitchesAndClosesSubPanels) {
    std::vector<std::string> log;
    FakeMenu m(test::note_menu(&log));
    struct Step {
        int x, y;
        int hover, sub_idx, sub_hover, win_w;
        int renders; // renders this motion caused: one per visible change, at most
        bool pointing;
    };
    const Step steps[] = {
        {100, 20, 0, -1, -1, 220, 1, true},
        {150, 30, 0, -1, -1, 220, 0, true}, // the same entry draws nothing
        {3, 40, 0, -1, -1, 220, 0, true},   // lookup ignores x, even in the margin
        {100, 60, 1, -1, -1, 220, 1, true},
        {100, 170, 5, 5, -1, 440, 1, true}, // highlight and sub-panel in one render
        {300, 20, 5, 5, 0, 440, 1, true},   // into the sub-panel: the parent stays lit
        {300, 30, 5, 5, 0, 440, 0, true},
        {300, 300, 5, 5, -1, 440, 1, false}, // below the sub-panel's last entry
        {300, 60, 5, 5, 1, 440, 1, true},
        {500, 60, 5, 5, -1, 440, 1, false}, // right of the window: nothing under it
        {100, 100, 3, 3, -1, 440, 1, true}, // another "sub" switches panels
        {100, 140, 4, 4, -1, 440, 1, true},
        {100, 85, -1, -1, -1, 220, 1, false}, // a separator closes the sub-panel
        {100, 85, -1, -1, -1, 220, 0, false},
        {100, 170, 5, 5, -1, 440, 1, true},
        {100, 220, 7, -1, -1, 220, 1, true}, // any other entry closes it too
        {100, 330, -1, -1, -1, 220, 1, false},
    };
    for (const Step& s : steps) {
        const int before = m.renders;
        m.on_motion(s.x, s.y);
        SCOPED_TRACE(testing::Message() << "motion " << s.x << "," << s.y);
        EXPECT_EQ(m.hover(), s.hover);
        EXPECT_EQ(m.sub_idx(), s.sub_idx);
        EXPECT_EQ(m.sub_hover(), s.sub_hover);
        EXPECT_EQ(m.win_w(), s.win_w);
        EXPECT_EQ(m.rect.width(), s.win_w);
        EXPECT_EQ(m.renders - before, s.renders);
        EXPECT_EQ(m.pointing, s.pointing);
    }
    EXPECT_EQ(m.closes, 0);
    EXPECT_TRUE(log.empty());
}

TEST(MenuCore, LeavingKeepsTheSubPanelAndItsHighlight) {
    FakeMenu m(test::note_menu(nullptr));
    m.on_motion(100, 170);
    m.on_motion(300, 60);
    const int before = m.renders;
    m.on_leave();
    EXPECT_EQ(m.hover(), -1);
    EXPECT_EQ(m.sub_idx(), 5);
    EXPECT_EQ(m.sub_hover(), 1);
    EXPECT_EQ(m.win_w(), 440);
    EXPECT_EQ(m.renders - before, 1);
    m.on_leave();
    EXPECT_EQ(m.renders - before, 1);
}

TEST(MenuCore, PlacementFollowsTheSubPanelNearTheCorner) {
    const QSize screen(1600, 900);
    FakeMenu m(test::note_menu(nullptr), {1600 - 120, 900 - 180}, screen);
    EXPECT_EQ(m.rect, QRect(1600 - 228, 900 - 342, 220, 334));
    m.on_motion(100, 170);
    EXPECT_EQ(m.rect, QRect(1600 - 448, 900 - 342, 440, 334));
    m.on_motion(100, 100); // switching panels places again, from the anchor
    EXPECT_EQ(m.rect, QRect(1600 - 448, 900 - 342, 440, 334));
    m.on_motion(100, 20);
    EXPECT_EQ(m.rect, QRect(1600 - 228, 900 - 342, 220, 334));
}

struct Press {
    const char* what;
    int open_sub; // entry whose sub-panel is open first, -1 for none
    int x, y;
    bool closes;
    std::vector<std::string> ran;
};

TEST(MenuCore, PressesCloseFirstAndRunOnlyChosenActions) {
    const Press cases[] = {
        {"a command", -1, 100, 20, true, {"新建便条"}},
        {"a check entry", -1, 100, 260, true, {"开机自启"}},
        {"the last entry", -1, 100, 325, true, {"退出应用"}},
        {"the left margin over an entry", -1, 3, 20, true, {}},
        {"the right margin over an entry", -1, 213, 20, true, {}},
        {"the inner edge", -1, 8, 20, true, {"新建便条"}},
        {"a separator", -1, 100, 85, true, {}},
        {"main height - 8", -1, 100, 326, true, {}},
        {"the top margin", -1, 100, 5, true, {}},
        {"outside the window", -1, -40, 20, true, {}},
        {"right of the main panel", -1, 300, 20, true, {}},
        {"a sub entry", -1, 100, 170, false, {}},
        {"the open sub entry", 5, 100, 170, false, {}},
        {"another sub entry", 5, 100, 100, false, {}},
        {"a sub-panel entry", 5, 300, 20, true, {"随风格默认"}},
        {"the last sub-panel entry", 5, 439, 295, true, {"黑体"}},
        {"below the sub-panel's entries", 5, 300, 300, true, {}},
        {"right of the window with a sub-panel", 5, 440, 20, true, {}},
        {"a command with a sub-panel open", 5, 100, 20, true, {"新建便条"}},
    };
    for (const Press& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> log;
        FakeMenu m(test::note_menu(&log));
        if (c.open_sub >= 0)
            probe(m).set_sub(c.open_sub);
        m.on_click(c.x, c.y);
        EXPECT_EQ(m.closes, c.closes ? 1 : 0);
        EXPECT_TRUE(log.empty()) << "ran before the handler returned";
        m.run_pending();
        EXPECT_EQ(log, c.ran);
        if (!c.closes) {
            EXPECT_NE(m.sub_idx(), -1);
        }
    }
    // A press on a "sub" opens its panel.
    FakeMenu m(test::note_menu(nullptr));
    m.on_click(100, 100);
    EXPECT_EQ(m.sub_idx(), 3);
    EXPECT_EQ(m.win_w(), 440);
}

TEST(MenuCore, SubPanelEntriesWithoutActionsIgnorePresses) {
    std::vector<MenuItem> items = {test::sub(
        "s", {test::entry(MenuKind::cmd, "inert", nullptr), test::sub("nested", {}), test::sep()})};
    FakeMenu m(std::move(items));
    m.on_motion(100, 20);
    ASSERT_EQ(m.sub_idx(), 0);
    m.on_click(300, 20); // no action
    m.on_click(300, 60); // a nested "sub" opens nothing
    EXPECT_EQ(m.closes, 0);
    EXPECT_EQ(m.sub_idx(), 0);
    m.on_click(300, 84); // a separator in the sub-panel
    EXPECT_EQ(m.closes, 1);
}

TEST(MenuCore, EmptyAndTallSubPanels) {
    std::vector<std::string> log;
    std::vector<MenuItem> items = test::note_menu(&log);
    items[3].items.clear();
    items[4].items.assign(12, test::entry(MenuKind::cmd, "tall", &log));
    {
        FakeMenu m(items);
        m.on_motion(100, 100);
        EXPECT_EQ(m.rect.size(), QSize(440, 334));
        EXPECT_EQ(probe(m).sub_height(), 0);
        for (int y : {0, 20, 100, 333}) {
            FakeMenu p(items);
            p.on_motion(100, 100);
            p.on_click(300, y);
            EXPECT_EQ(p.closes, 1) << y;
        }
    }
    FakeMenu m(items);
    m.on_motion(100, 140);
    EXPECT_EQ(m.rect.size(), QSize(440, 12 * 36 + 32));
    m.on_click(100, 400); // the main column below its last entry
    EXPECT_EQ(m.closes, 1);
    m.run_pending();
    EXPECT_TRUE(log.empty());
}

} // namespace
