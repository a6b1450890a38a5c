/*
 * Opens real popup menus over a hidden owner widget, sends mouse and key events to the menu's
 * native window, and checks geometry, grabs, signals and drawn pixels. The fixture builds the menu
 * from a list of entries whose commands append to a shared log, and a signal spy counts how often
 * the menu reports itself closed. Choosing an entry closes the menu first and runs its command
 * later from the event loop, so tests wait before reading the log. Positions are in window
 * coordinates: the main panel covers x 0 to 219, and an open sub-panel widens the window to 440.
 */
#include "../render/menu_model.h"
#include "render/menu/menu_renderer.h"
#include "ui/menu/popup_menu.h"
#include "ui/menu/see_through.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

using namespace pindrel;

namespace {

const QColor FILL = menu::PANEL_FILL;
const QColor HOVER = menu::HOVER;

// Compares each colour channel separately, with the tolerance inclusive: 100 against 106 passes at
// the default of 6, 107 does not. Alpha is not compared.
bool near(const QColor& a, const QColor& b, int tol = 6) {
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

// The members outlive the menu a test holds in a local variable. That order matters: the menu's
// window is a child of `root`, and the entries' commands write through the pointer to `log`.
class PopupMenuTest : public testing::Test {
protected:
    std::unique_ptr<PopupMenu> open(int x = 100, int y = 100) {
        return open_with(test::note_menu(&log), x, y);
    }
    // The spy is replaced along with the menu, so its count covers just the latest one. It is
    // attached after construction and sees only closings from then on.
    std::unique_ptr<PopupMenu> open_with(std::vector<MenuItem> items, int x = 100, int y = 100) {
        auto m = std::make_unique<PopupMenu>(&root, std::move(items), x, y);
        spy = std::make_unique<QSignalSpy>(m.get(), &PopupMenu::closed);
        return m;
    }
    // Input as the system delivers it: to the window, routed by Qt's grabs.
    static QWindow* handle(const PopupMenu& m) { return m.menu_window()->windowHandle(); }
    static void move(const PopupMenu& m, QPoint p) { QTest::mouseMove(handle(m), p); }
    // A full click, press and release. The point may lie outside the window, even at negative
    // coordinates, which is how the tests imitate a click elsewhere on the desktop while the menu
    // holds the mouse.
    static void press(const PopupMenu& m, QPoint p) {
        QTest::mouseClick(handle(m), Qt::LeftButton, {}, p);
    }

    QWidget root; // the hidden main window
    std::vector<std::string> log;
    std::unique_ptr<QSignalSpy> spy;
};

TEST_F(PopupMenuTest, OpensOwnedOnTopAndHoldingTheInput) {
    auto m = open();
    QWidget* win = m->menu_window();
    ASSERT_NE(win, nullptr);
    EXPECT_TRUE(win->isVisible());
    EXPECT_TRUE(win->isWindow());
    EXPECT_EQ(win->parentWidget(), &root);
    const Qt::WindowFlags flags = win->windowFlags();
    // The type is masked out and compared whole because Qt's window types share bits: Qt::Tool
    // contains the bits of Qt::Popup and Qt::Dialog, so testing single flags could not tell them
    // apart.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(win->geometry(), QRect(100, 100, 220, 334));
    // The surface starts at the window's origin and fills it, so one point means the same place in
    // the window, the surface and the image.
    EXPECT_EQ(m->surface()->geometry(), QRect(0, 0, 220, 334));
    EXPECT_EQ(QWidget::mouseGrabber(), m->surface());
    EXPECT_EQ(QWidget::keyboardGrabber(), m->surface());
    EXPECT_EQ(m->image().size(), QSize(220, 334));

    // The corners are cut out of the window; the rim is not.
    const QRegion mask = win->windowHandle()->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(219, 333)));
    EXPECT_TRUE(mask.contains(QPoint(0, 167)));
    EXPECT_TRUE(mask.contains(QPoint(110, 333)));
    // The surface shows the image over the colour key.
    const QImage shown = m->surface()->grab().toImage();
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(1, 2, 3));
    EXPECT_TRUE(near(shown.pixelColor(0, 167), QColor(0, 0, 0), 4));
    EXPECT_TRUE(near(shown.pixelColor(110, 200), FILL, 2));
}

// The menu keeps 8 pixels from the right and bottom edges: 220 + 8 = 228 and 334 + 8 = 342. On a
// 1000 x 800 screen the request is (880, 620) and the menu lands at (772, 458); with the sub-panel
// open it needs 440 + 8 = 448, so its left edge moves to 552.
TEST_F(PopupMenuTest, NearTheCornerTheSubPanelMovesTheWholeMenu) {
    const QSize s = QGuiApplication::primaryScreen()->size();
    auto m = open(s.width() - 120, s.height() - 180);
    QWidget* win = m->menu_window();
    const QRect main_only(s.width() - 228, s.height() - 342, 220, 334);
    EXPECT_EQ(win->geometry(), main_only);
    move(*m, {100, 170});
    EXPECT_EQ(win->geometry(), QRect(s.width() - 448, s.height() - 342, 440, 334));
    EXPECT_EQ(m->surface()->size(), QSize(440, 334));
    EXPECT_EQ(m->image().size(), QSize(440, 334));
    // Hovering a plain entry closes the sub-panel, and the window must return to its earlier place
    // as well as its earlier width.
    move(*m, {100, 20});
    EXPECT_EQ(win->geometry(), main_only);
    EXPECT_EQ(m->image().size(), QSize(220, 334));
}

TEST_F(PopupMenuTest, ChosenActionRunsAfterTheMenuIsGone) {
    std::vector<MenuItem> items = test::note_menu(&log);
    // Each value starts as the opposite of what is expected, so a command that never ran cannot
    // pass by accident.
    bool ran = false, was_open = true, had_window = true, grabbed = true;
    int closed_signals = -1;
    std::unique_ptr<PopupMenu> m;
    // `m` is still empty here. It is captured by reference, so the command sees the menu assigned
    // below by the time it runs.
    items[7].cmd = [&] {
        ran = true;
        was_open = m->is_open();
        had_window = m->menu_window() != nullptr;
        grabbed = QWidget::mouseGrabber() != nullptr || QWidget::keyboardGrabber() != nullptr;
        closed_signals = static_cast<int>(spy->count());
    };
    m = open_with(std::move(items));
    press(*m, {100, 220}); // "置顶显示"
    QTRY_VERIFY(ran);
    EXPECT_FALSE(m->is_open());
    EXPECT_FALSE(was_open);
    EXPECT_FALSE(had_window);
    EXPECT_FALSE(grabbed);
    EXPECT_EQ(closed_signals, 1);
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(PopupMenuTest, AnActionMayDestroyAndReplaceTheMenu) {
    std::vector<MenuItem> items = test::note_menu(&log);
    std::unique_ptr<PopupMenu> m;
    bool ran = false;
    // What the note window does when the menu entry opens another menu: drop the old one.
    items[0].cmd = [&] {
        // The assignment builds the new menu before destroying the old one, so the old menu goes
        // away while its own command is still being carried out.
        m = std::make_unique<PopupMenu>(&root, test::note_menu(&log), 300, 300);
        ran = true;
    };
    m = open_with(std::move(items));
    PopupMenu* first = m.get();
    press(*m, {100, 20});
    QTRY_VERIFY(ran);
    // Comparing addresses is meaningful because both menus existed at once; the new one cannot
    // have reused the old one's memory.
    EXPECT_NE(m.get(), first);
    EXPECT_TRUE(m->is_open());
    // The new menu took the grab while the old one still existed, so destroying the old one must
    // not release it.
    EXPECT_EQ(QWidget::mouseGrabber(), m->surface());
    m->close();
}

TEST_F(PopupMenuTest, PressesThatCloseWithoutRunning) {
    const struct {
        const char* what;
        QPoint at;
    } cases[] = {
        {"left margin over an entry (highlighted there)", {3, 20}},
        {"a separator", {100, 85}},
        {"main height - 8", {100, 326}},
        {"left of the menu", {-30, 20}},
        {"below the menu", {100, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh menu and spy for each case, so the closing count is 1 every time; the log is
        // shared and has to stay empty throughout.
        auto m = open();
        // Hovering first puts the highlight on the entry in the left margin case, which shows that
        // a highlighted entry still does not run when pressed there.
        move(*m, c.at);
        press(*m, c.at);
        EXPECT_FALSE(m->is_open());
        EXPECT_EQ(spy->count(), 1);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        // A command runs in a later turn of the loop: once a turn queued after the press
        // has come, it would have run.
        bool turned = false;
        QTimer::singleShot(0, [&turned] { turned = true; });
        ASSERT_TRUE(QTest::qWaitFor([&turned] { return turned; }));
        EXPECT_TRUE(log.empty());
    }
}

TEST_F(PopupMenuTest, PressOnASubEntryKeepsTheMenuOpen) {
    auto m = open();
    press(*m, {100, 100});
    EXPECT_TRUE(m->is_open());
    EXPECT_EQ(m->menu_window()->width(), 440);
    press(*m, {100, 100});
    EXPECT_TRUE(m->is_open());
    // x = 300 is 80 pixels into the sub-panel, which begins at 220.
    press(*m, {300, 20}); // "便签纸" in the sub-panel
    EXPECT_FALSE(m->is_open());
    QTRY_COMPARE(log, std::vector<std::string>{"便签纸"});
}

TEST_F(PopupMenuTest, EmptySubPanelClosesOnAnyPressInIt) {
    std::vector<MenuItem> items = test::note_menu(&log);
    // Entry 4 still counts as one with a sub-panel after its list is emptied, so hovering it
    // widens the window to 440 with nothing to choose there.
    items[4].items.clear();
    auto m = open_with(std::move(items));
    move(*m, {100, 140});
    EXPECT_EQ(m->menu_window()->size(), QSize(440, 334));
    press(*m, {300, 20});
    EXPECT_FALSE(m->is_open());
}

TEST_F(PopupMenuTest, EscapeReachesTheMenuAndCloses) {
    auto m = open();
    QTest::keyClick(handle(*m), Qt::Key_A);
    EXPECT_TRUE(m->is_open());
    QTest::keyClick(handle(*m), Qt::Key_Escape);
    EXPECT_FALSE(m->is_open());
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr);
    EXPECT_EQ(spy->count(), 1);
}

TEST_F(PopupMenuTest, KeysMoveTheHighlightOpenSubPanelsAndRunEntries) {
    auto m = open();
    const auto key = [&](Qt::Key k) { QTest::keyClick(handle(*m), k); };
    const auto hover = [&] { return m->view().hover; };
    const auto sub_hover = [&] { return m->view().sub_hover; };
    // Down from nothing starts at the top, Up goes round to the bottom; separators are
    // passed over.
    key(Qt::Key_Down);
    EXPECT_EQ(hover(), 0);
    key(Qt::Key_Up);
    EXPECT_EQ(hover(), 10);
    key(Qt::Key_Down);
    EXPECT_EQ(hover(), 0);
    // Index 2 is a separator, hence the step from 1 to 3.
    for (const int expected : {1, 3, 4}) {
        key(Qt::Key_Down);
        EXPECT_EQ(hover(), expected);
    }
    EXPECT_EQ(m->open_sub(), -1) << "a highlight alone opens nothing";
    // Right opens "主题颜色" and moves into it.
    key(Qt::Key_Right);
    EXPECT_EQ(m->open_sub(), 4);
    EXPECT_EQ(sub_hover(), 0);
    // Rendering the current view afresh must give the same image, so a key that changed the view
    // without a redraw would fail here.
    EXPECT_EQ(m->image(), menu::render(m->view())) << "the highlight is drawn";
    key(Qt::Key_Down);
    EXPECT_EQ(sub_hover(), 1);
    // From 1, the first Up goes to 0 and the second wraps round to 3, the last entry.
    key(Qt::Key_Up);
    key(Qt::Key_Up);
    EXPECT_EQ(sub_hover(), 3);
    // Left and Escape close the sub-panel only; Return opens it as Right does.
    key(Qt::Key_Left);
    EXPECT_EQ(m->open_sub(), -1);
    EXPECT_EQ(hover(), 4);
    key(Qt::Key_Return);
    EXPECT_EQ(m->open_sub(), 4);
    EXPECT_EQ(sub_hover(), 0);
    key(Qt::Key_Escape);
    EXPECT_EQ(m->open_sub(), -1);
    ASSERT_TRUE(m->is_open());
    // Moving on from a sub entry leaves no panel behind.
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down})
        key(k);
    EXPECT_EQ(hover(), 5);
    EXPECT_EQ(m->open_sub(), -1);
    key(Qt::Key_Escape);
    EXPECT_FALSE(m->is_open());
    EXPECT_EQ(spy->count(), 1);

    // Return runs an entry of the sub-panel, Space one of the main panel.
    m = open();
    // Four Downs visit 0, 1, 3 and 4; Right enters the sub-panel at 0, Down moves to 1, and Return
    // runs that entry.
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right,
                      Qt::Key_Down, Qt::Key_Return})
        key(k);
    EXPECT_FALSE(m->is_open());
    // The actions run from the event loop, after the key that chose them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log == std::vector<std::string>{"樱花粉"}; }));
    m = open();
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Space})
        key(k);
    EXPECT_FALSE(m->is_open());
    // The log is not cleared between menus, so the first command is still at its front.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return log == std::vector<std::string>{"樱花粉", "便签 / 待办"};
    }));
}

TEST_F(PopupMenuTest, CloseIsIdempotent) {
    auto m = open();
    // The window is hidden at once but deleted later from the event loop. The QPointer turns null
    // at that moment, so the next close() is known to run with no window left.
    QPointer<QWidget> win = m->menu_window();
    m->close();
    m->close();
    EXPECT_EQ(spy->count(), 1);
    EXPECT_FALSE(win->isVisible());
    QTRY_VERIFY(win.isNull());
    m->close();
    m.reset();

    // The hidden main window goes first, as at quit: the menu counts as closed.
    auto owner = std::make_unique<QWidget>();
    PopupMenu orphan(owner.get(), test::note_menu(&log), 10, 10);
    QSignalSpy closed(&orphan, &PopupMenu::closed);
    // Deleting the owner deletes the menu's window as its child, without any call to close(). The
    // menu must notice, drop its pointer and emit `closed` once; the later close() adds no second
    // signal.
    owner.reset();
    EXPECT_FALSE(orphan.is_open());
    EXPECT_EQ(orphan.menu_window(), nullptr);
    EXPECT_EQ(closed.count(), 1);
    orphan.close();
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(PopupMenuTest, DrawsOnlyWhenSomethingVisibleChanges) {
    auto m = open();
    // A QImage gets a new cache key when its pixels are replaced or modified, so an unchanged key
    // means nothing was drawn. `redrawn` stores the latest key, so each call reports only on what
    // happened since the previous one.
    qint64 key = m->image().cacheKey();
    const auto redrawn = [&] {
        const qint64 now = m->image().cacheKey();
        const bool changed = now != key;
        key = now;
        return changed;
    };
    move(*m, {100, 20});
    EXPECT_TRUE(redrawn());
    move(*m, {150, 30});
    EXPECT_FALSE(redrawn());
    move(*m, {3, 40}); // the left margin: lookup ignores x
    EXPECT_FALSE(redrawn());
    EXPECT_TRUE(near(m->image().pixelColor(10, 26), HOVER));
    move(*m, {100, 85}); // a separator
    EXPECT_TRUE(redrawn());
    move(*m, {100, 86});
    EXPECT_FALSE(redrawn());
    EXPECT_TRUE(near(m->image().pixelColor(10, 26), FILL));
}

TEST_F(PopupMenuTest, LeavingKeepsTheSubPanelAndItsHighlight) {
    auto m = open();
    move(*m, {100, 170}); // "字体"
    move(*m, {300, 60});  // its second entry
    // A copy, so the redraw caused by leaving does not alter it. Both highlights are on at this
    // point: the main entry that owns the sub-panel and the entry under the pointer.
    const QImage before = m->image();
    EXPECT_TRUE(near(before.pixelColor(100, 172), HOVER));
    EXPECT_TRUE(near(before.pixelColor(300, 48), HOVER));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(m->surface(), &leave);
    const QImage after = m->image();
    EXPECT_EQ(after.size(), QSize(440, 334));
    EXPECT_TRUE(near(after.pixelColor(100, 172), FILL));
    EXPECT_TRUE(near(after.pixelColor(300, 48), HOVER));
    EXPECT_TRUE(m->is_open());
}

TEST(SeeThroughMenu, WhileTheDesktopBlendsTheMenuHasNoShape) {
    QWidget root;
    std::vector<std::string> log;
    PopupMenu m(&root, test::note_menu(&log), 100, 100);
    QWidget* win = m.menu_window();
    EXPECT_TRUE(win->testAttribute(Qt::WA_TranslucentBackground));
    // The menu is already open, so it has to follow the change while shown: with blending the mask
    // goes away, and the corners are left to transparent pixels instead.
    SeeThrough::instance().decide_for_tests(true);
    EXPECT_TRUE(win->windowHandle()->mask().isEmpty());
    QImage shown(win->size(), QImage::Format_ARGB32);
    shown.fill(Qt::transparent);
    {
        QPainter p(&shown);
        // Only DrawChildren is passed, leaving out the window background, so a corner that stays
        // transparent was not painted by the surface itself.
        m.surface()->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0); // outside the rounded corner
    // The forced answer lives in a shared instance and would carry over to later tests. Clearing
    // it also brings back the cut corners on the open menu.
    SeeThrough::instance().decide_for_tests(std::nullopt);
    EXPECT_FALSE(win->windowHandle()->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(win->windowHandle()->mask().contains(QPoint(0, 167)));
}

} // namespace
