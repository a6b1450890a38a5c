// A note that goes to a screen of another scale is drawn again at once, card and list, at
// that screen's device pixel ratio, and so is an open menu; nothing has to hover them.
// The offscreen platform runs here with two screens, at scale 1 and 2.
#include "app_fixture.h"
#include "probes.h"
#include "ui/menu/popup_menu.h"
#include "ui/note/card_surface.h"
#include "ui/todo/todo_canvas.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace pindrel::test {
namespace {

class ScreenScaleTest : public AppFixture {
protected:
    NoteWindow& open(const std::string& mode = "todo") {
        Json record = Json::parse(R"({"id": 1, "x": 100, "y": 100,
            "todos": [{"text": "one", "done": false}, {"text": "two", "done": true}]})");
        record["mode"] = mode;
        store_notes(Json::array({record}));
        start();
        NoteWindow& n = note(0);
        EXPECT_TRUE(wait_for(
            [&] { return probe(n).render_count() >= 1 && !probe(n).first_layout_pending(); }));
        return n;
    }
    // How many 2 x 2 blocks of `image` are not one colour: a 1x image drawn doubled has
    // none, one drawn at 2x has many.
    static int undoubled_blocks(const QImage& image) {
        int blocks = 0;
        for (int y = 0; y + 1 < image.height(); y += 2)
            for (int x = 0; x + 1 < image.width(); x += 2) {
                const QRgb a = image.pixel(x, y);
                blocks += a != image.pixel(x + 1, y) || a != image.pixel(x, y + 1) ||
                          a != image.pixel(x + 1, y + 1);
            }
        return blocks;
    }
    // What the list shows, painted at the window's device pixel ratio.
    static QImage list_shown(NoteWindow& n) {
        const double dpr = n.window()->devicePixelRatioF();
        QImage out(todo_list(n).viewport()->size() * dpr, QImage::Format_ARGB32);
        out.setDevicePixelRatio(dpr);
        out.fill(Qt::transparent);
        QPainter p(&out);
        todo_list(n).viewport()->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
        return out;
    }
};

TEST_F(ScreenScaleTest, ANoteOnAScreenOfAnotherScaleIsDrawnAgainAtOnce) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    ASSERT_EQ(screens[1]->devicePixelRatio(), 2.0);
    NoteWindow& n = open();
    ASSERT_EQ(n.window()->windowHandle()->screen(), screens[0]);
    EXPECT_EQ(card_surface(n)->shown().devicePixelRatio(), 1.0);
    const QImage list_before = list_shown(n);
    const int renders = probe(n).render_count();

    n.window()->windowHandle()->setScreen(screens[1]);
    // The card has twice the pixels, drawn anew, and so has every row of the list.
    ASSERT_TRUE(wait_for([&] { return card_surface(n)->shown().devicePixelRatio() == 2.0; }))
        << "the card was not drawn again at the new scale";
    EXPECT_EQ(card_surface(n)->shown().size(), n.window()->size() * 2);
    EXPECT_GT(probe(n).render_count(), renders);
    const QImage list_after = list_shown(n);
    ASSERT_EQ(list_after.size(), list_before.size() * 2);
    EXPECT_GT(undoubled_blocks(list_after), 200) << "the list is its 1x image doubled";

    // Back on the first screen, at scale 1 again.
    n.window()->windowHandle()->setScreen(screens[0]);
    EXPECT_TRUE(wait_for([&] { return card_surface(n)->shown().devicePixelRatio() == 1.0; }));
}

TEST_F(ScreenScaleTest, ATextNoteShowsItsListAtTheScaleOfItsScreen) {
    // The list of a text note is built after the note went to a screen of scale 2.
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    NoteWindow& n = open("note");
    n.window()->windowHandle()->setScreen(screens[1]);
    ASSERT_TRUE(wait_for([&] { return card_surface(n)->shown().devicePixelRatio() == 2.0; }));
    ASSERT_TRUE(n.window()->findChildren<TodoCanvas*>().isEmpty());
    n.press_control(CardControl::todo);
    const QImage list = list_shown(n);
    ASSERT_EQ(list.size(), todo_list(n).viewport()->size() * 2);
    EXPECT_GT(undoubled_blocks(list), 200) << "the list is its 1x image doubled";
}

TEST_F(ScreenScaleTest, AnOpenMenuOnAScreenOfAnotherScaleIsDrawnAgainAtOnce) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    NoteWindow& n = open();
    n.press_control(CardControl::menu);
    ASSERT_TRUE(n.menu() && n.menu()->is_open());
    PopupMenu& menu = *n.menu();
    QWindow* handle = menu.menu_window()->windowHandle();
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(handle->screen(), screens[0]);
    ASSERT_EQ(menu.image().devicePixelRatio(), 1.0);
    const QSize window_size = menu.menu_window()->size();
    ASSERT_EQ(menu.image().size(), window_size);

    handle->setScreen(screens[1]);
    ASSERT_TRUE(wait_for([&] { return menu.image().devicePixelRatio() == 2.0; }))
        << "the menu was not drawn again at the new scale";
    EXPECT_TRUE(menu.is_open());
    EXPECT_EQ(menu.image().size(), window_size * 2);
    EXPECT_GT(undoubled_blocks(menu.image()), 200) << "the menu is its 1x image doubled";
}

} // namespace
} // namespace pindrel::test
