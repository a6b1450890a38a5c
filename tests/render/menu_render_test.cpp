#include "menu_model.h"
#include "painted_shape.h"
#include "render/draw/colour_key.h"
#include "render/menu/menu_renderer.h"

#include <gtest/gtest.h>

using namespace pindrel;
using namespace pindrel::menu;

namespace {

const QColor FILL(0x25, 0x2B, 0x37);
const QColor OUTLINE(0x3A, 0x43, 0x52);
const QColor DIVIDER(0x32, 0x3B, 0x49);
const QColor HOVER(0x37, 0x41, 0x5A);
const QColor CHECK(0x7F, 0xB4, 0xFF);
const QColor LABEL(0xE9, 0xED, 0xF5);
const QColor LABEL_OFF(0xB9, 0xC2, 0xD0);
const QColor ARROW(0x8B, 0x98, 0xAD);

QColor at(const QImage& img, int x, int y) {
    return img.pixelColor(x, y);
}

// Exact pixels of `colour` in the image-pixel box (l, t)..(r, b), both included.
int count(const QImage& img, const QColor& colour, int l, int t, int r, int b) {
    int n = 0;
    for (int y = t; y <= b; ++y)
        for (int x = l; x <= r; ++x)
            n += at(img, x, y) == colour;
    return n;
}

bool near(const QColor& a, const QColor& b, int tol) {
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol && std::abs(a.alpha() - b.alpha()) <= tol;
}

struct Menu {
    std::vector<MenuItem> items = test::note_menu(nullptr);
    MenuView view(int hover, int sub = -1, int sub_hover = -1) const {
        MenuView v;
        v.items = items;
        v.hover = hover;
        v.sub_open = sub >= 0;
        if (v.sub_open)
            v.sub_items = items[sub].items;
        v.sub_hover = sub_hover;
        v.win_w = v.sub_open ? 440 : 220;
        v.win_h =
            window_height(_height(items), v.sub_open, v.sub_open ? _sub_height(v.sub_items) : 0);
        return v;
    }
};

// Image rows of the note menu's entries: top y of each entry's 72-pixel band.
constexpr int FONT_ENTRY_Y = 16 + 72 + 72 + 20 + 72 + 72; // entry 5, "字体"
constexpr int SEP1_CY = 16 + 72 + 72 + 10;

TEST(MenuRender, AScaledScreenGetsItsOwnPixelsNotTheSmallImageDoubled) {
    const Menu m;
    for (const int sub : {-1, 5}) {
        SCOPED_TRACE(sub);
        const MenuView one = m.view(1, sub, sub >= 0 ? 2 : -1);
        MenuView two = one;
        two.dpr = 2.0;
        const QImage small = render(one);
        const QImage sharp = render(two);
        ASSERT_EQ(sharp.size(), small.size() * 2);
        EXPECT_EQ(sharp.devicePixelRatio(), 2.0);
        EXPECT_EQ(sharp.format(), QImage::Format_ARGB32_Premultiplied);
        const QImage doubled =
            small.scaled(small.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        long differing = 0;
        for (int y = 0; y < sharp.height(); ++y)
            for (int x = 0; x < sharp.width(); ++x)
                differing += sharp.pixel(x, y) != doubled.pixel(x, y);
        // Text and rounded edges carry detail the doubled image cannot have.
        EXPECT_GT(differing, sharp.width() * sharp.height() / 100);
        // A highlight that moves on a scaled screen draws the same as a whole render.
        MenuView moved = two;
        moved.hover = 3;
        EXPECT_EQ(rerender(two, sharp, moved), render(moved));
    }
    // A ratio between gives the rounded size.
    MenuView odd = m.view(-1);
    odd.dpr = 1.5;
    EXPECT_EQ(render(odd).size(), QSize(330, std::lround(odd.win_h * 1.5)));
}

TEST(MenuRender, SizesFollowTheWindow) {
    const Menu m;
    const QImage main_only = render(m.view(-1));
    EXPECT_EQ(main_only.size(), QSize(220, 334));
    EXPECT_EQ(draw_menu(m.view(-1)).size(), QSize(440, 668));
    const QImage with_sub = render(m.view(5, 5));
    EXPECT_EQ(with_sub.size(), QSize(440, 334));
    EXPECT_EQ(draw_menu(m.view(5, 5)).size(), QSize(880, 668));
}

TEST(MenuRender, PanelRimAndCorners) {
    const Menu m;
    const QImage img = draw_menu(m.view(5, 5));
    const int W = img.width(), H = img.height();
    // The strip outside the outline is opaque black; the corners outside the mask clear.
    EXPECT_EQ(at(img, 1, H / 2), QColor(0, 0, 0));
    EXPECT_EQ(at(img, W - 1, H / 2), QColor(0, 0, 0));
    EXPECT_EQ(at(img, W / 2, 0), QColor(0, 0, 0));
    EXPECT_EQ(at(img, 0, 0).alpha(), 0);
    EXPECT_EQ(at(img, W - 1, H - 1).alpha(), 0);
    // The outline, two pixels wide inside (4, 4, W - 4, H - 4), at all four sides: the
    // bottom one and the lower corners too, as the window is exactly as tall as the image.
    for (QPoint p : {QPoint(4, H / 2), QPoint(5, H / 2), QPoint(W - 4, H / 2), QPoint(W / 2, 4),
                     QPoint(W / 2, H - 4), QPoint(W / 2, H - 5), QPoint(W / 4, H - 4)})
        EXPECT_EQ(at(img, p.x(), p.y()), OUTLINE) << p.x() << "," << p.y();
    EXPECT_EQ(at(img, W / 2, H - 6), FILL);
    EXPECT_EQ(at(img, 6, H / 2), FILL);
    // Lower corners: the outline curves; a black rim lies between it and the clear corner.
    EXPECT_EQ(at(img, 5, H - 5).alpha(), 0);
    EXPECT_EQ(at(img, 9, H - 10), QColor(0, 0, 0));
    EXPECT_EQ(at(img, W - 10, H - 10), QColor(0, 0, 0));
    EXPECT_GT(count(img, OUTLINE, 4, H - 32, 32, H - 4), 40);
    EXPECT_GT(count(img, OUTLINE, W - 32, H - 32, W - 4, H - 4), 40);

    // In the window: the corner is see-through, the rim and the panel are not.
    const QRegion solid = opaque_region(render(m.view(5, 5)), QSize(440, 334));
    EXPECT_FALSE(solid.contains(QPoint(0, 0)));
    EXPECT_FALSE(solid.contains(QPoint(439, 333)));
    EXPECT_TRUE(solid.contains(QPoint(0, 167)));
    EXPECT_TRUE(solid.contains(QPoint(220, 333)));
    EXPECT_TRUE(near(at(render(m.view(-1)), 0, 167), QColor(0, 0, 0), 4));
}

// The black rim's soft corners over the key are what the painter makes of them, also on
// scaled screens.
TEST(MenuRender, ShapeIsThePaintedOne) {
    const Menu m;
    for (const double dpr : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(dpr);
        MenuView v = m.view(5, 5);
        v.dpr = dpr;
        const QImage img = render(v);
        const QSize window(v.win_w, v.win_h);
        const QRegion got = opaque_region(img, window);
        const QRegion want = test::painted_shape(img, window);
        EXPECT_TRUE(got == want) << test::describe(got) << " against " << test::describe(want);
        EXPECT_TRUE(opaque_region(img, window) == want) << "asked again";
        EXPECT_FALSE(want.contains(QPoint(0, 0)));
    }
}

TEST(MenuRender, HighlightAndSeparatorsStayInTheirColumn) {
    const Menu m;
    const QImage img = draw_menu(m.view(5, 5));
    const int y = FONT_ENTRY_Y + 36; // the centre line of the highlighted entry
    EXPECT_EQ(at(img, 12, y), HOVER);
    EXPECT_EQ(at(img, 428, y), HOVER);
    EXPECT_EQ(at(img, 429, y), FILL);
    EXPECT_EQ(at(img, 11, y), FILL);
    EXPECT_EQ(at(img, 200, FONT_ENTRY_Y + 6), HOVER);
    EXPECT_EQ(at(img, 200, FONT_ENTRY_Y + 66), HOVER);
    EXPECT_EQ(at(img, 200, FONT_ENTRY_Y + 67), FILL);
    EXPECT_EQ(count(img, HOVER, 440, 0, img.width() - 1, img.height() - 1), 0);
    // Separators of the main panel: 36 up to 404, a line 2 pixels thick.
    EXPECT_EQ(at(img, 36, SEP1_CY), DIVIDER);
    EXPECT_EQ(at(img, 403, SEP1_CY), DIVIDER);
    EXPECT_EQ(at(img, 403, SEP1_CY - 1), DIVIDER);
    EXPECT_EQ(at(img, 404, SEP1_CY), FILL);
    EXPECT_EQ(at(img, 35, SEP1_CY), FILL);
    EXPECT_EQ(count(img, DIVIDER, 0, SEP1_CY - 3, 437, SEP1_CY + 3), 2 * (404 - 36));
    // The column divider, from 16 to H - 16.
    EXPECT_EQ(count(img, DIVIDER, 439, 16, 440, img.height() - 17), 2 * (img.height() - 32));

    // Shown at window size the highlight ends at 214 and the separator at 202.
    const QImage shown = render(m.view(5, 5));
    const int wy = y / 2;
    EXPECT_TRUE(near(at(shown, 212, wy), HOVER, 6));
    EXPECT_TRUE(near(at(shown, 216, wy), FILL, 6));
    const int sy = SEP1_CY / 2; // half of it falls on this row
    EXPECT_GT(at(shown, 198, sy).blue(), FILL.blue() + 4);
    EXPECT_TRUE(near(at(shown, 205, sy), FILL, 3));
}

TEST(MenuRender, SubPanelEntriesShiftByTheMainColumn) {
    const Menu m;
    const QImage img = draw_menu(m.view(5, 5, 2));
    const int cy = 16 + 2 * 72 + 36;
    EXPECT_EQ(at(img, 440 + 12, cy), HOVER);
    EXPECT_EQ(at(img, 880 - 12, cy), HOVER);
    EXPECT_EQ(at(img, 880 - 11, cy), FILL);
    EXPECT_EQ(at(img, 440 + 11, cy), FILL);
    // "随风格默认", the sub-panel's first entry, is marked.
    EXPECT_GT(count(img, CHECK, 440 + 44, 16 + 36 - 10, 440 + 70, 16 + 36 + 16), 20);
    EXPECT_EQ(count(img, CHECK, 440 + 44, 16 + 72 + 36 - 10, 440 + 70, 16 + 72 + 36 + 16), 0);
    // A separator inside a sub-panel ends at W - 36.
    std::vector<MenuItem> items = {
        test::sub("s", {test::entry(MenuKind::cmd, "a", nullptr), test::sep()})};
    MenuView v;
    v.items = items;
    v.hover = 0;
    v.sub_open = true;
    v.sub_items = items[0].items;
    v.win_w = 440;
    v.win_h = window_height(_height(items), true, _sub_height(v.sub_items));
    const QImage sep_img = draw_menu(v);
    const int sep_cy = 16 + 72 + 10;
    EXPECT_EQ(at(sep_img, 440 + 36, sep_cy), DIVIDER);
    EXPECT_EQ(at(sep_img, 880 - 37, sep_cy), DIVIDER);
    EXPECT_EQ(at(sep_img, 880 - 36, sep_cy), FILL);
    EXPECT_EQ(at(sep_img, 440 + 35, sep_cy), FILL);
}

TEST(MenuRender, MarksLabelColoursAndArrows) {
    const Menu m;
    const QImage img = draw_menu(m.view(-1, 3));
    const auto band = [](int y_top) { return std::pair{y_top + 36 - 20, y_top + 36 + 20}; };
    struct Row {
        const char* what;
        int top;      // image y of the entry's band
        bool check;   // a check mark left of the label
        QColor label; // the label's solid colour
        bool arrow;
    };
    const Row rows[] = {
        {"新建便条", 16, false, LABEL, false},
        {"外观风格", 16 + 72 * 2 + 20, false, LABEL, true},
        {"字体", FONT_ENTRY_Y, false, LABEL, true},
        {"置顶显示 (on)", FONT_ENTRY_Y + 72 + 20, true, LABEL, false},
        {"开机自启 (off)", FONT_ENTRY_Y + 72 * 2 + 20, false, LABEL_OFF, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const auto [t, b] = band(r.top);
        EXPECT_EQ(count(img, CHECK, 40, t, 75, b) > 0, r.check);
        const QColor other = r.label == LABEL ? LABEL_OFF : LABEL;
        EXPECT_GT(count(img, r.label, 88, t, 300, b), 10);
        EXPECT_EQ(count(img, other, 88, t, 300, b), 0);
        EXPECT_EQ(count(img, ARROW, 390, t, 420, b) > 0, r.arrow);
    }
    // A "sub" inside a sub-panel is drawn as a command: no arrow.
    std::vector<MenuItem> items = {test::sub("s", {test::sub("nested", {})})};
    MenuView v;
    v.items = items;
    v.sub_open = true;
    v.sub_items = items[0].items;
    v.win_w = 440;
    v.win_h = window_height(_height(items), true, _sub_height(v.sub_items));
    const QImage nested = draw_menu(v);
    EXPECT_GT(count(nested, ARROW, 390, 20, 420, 80), 0);
    EXPECT_EQ(count(nested, ARROW, 440 + 390, 20, 440 + 420, 80), 0);
    EXPECT_GT(count(nested, LABEL, 440 + 88, 20, 440 + 300, 80), 10);
}

TEST(MenuRender, EmptySubPanelShowsOnlyTheDivider) {
    Menu m;
    m.items[3].items.clear();
    const MenuView v = m.view(3, 3);
    EXPECT_EQ(v.win_w, 440);
    EXPECT_EQ(v.win_h, 334);
    const QImage img = draw_menu(v);
    const int W = img.width(), H = img.height();
    const int inner = (W - 12 - 442 + 1) * (H - 32);
    EXPECT_EQ(count(img, FILL, 442, 16, W - 12, H - 17), inner);
    EXPECT_EQ(count(img, DIVIDER, 439, 16, 440, H - 17), 2 * (H - 32));
}

} // namespace

namespace {

TEST(MenuRender, HighlightUpdatesMatchAFullRender) {
    const Menu m;
    struct Step {
        int hover, sub, sub_hover;
    };
    // From each state to the next: highlights moving in either column, next to the top
    // and bottom edges, and changes of layout that need the whole image.
    const Step steps[] = {{-1, -1, -1}, {0, -1, -1}, {1, -1, -1}, {10, -1, -1},
                          {-1, -1, -1}, {5, 5, -1},  {5, 5, 0},   {5, 5, 7},
                          {-1, 5, 7},   {3, 3, -1},  {3, 3, 2},   {7, -1, -1}};
    MenuView before = m.view(steps[0].hover, steps[0].sub, steps[0].sub_hover);
    QImage shown = render(before);
    for (const Step& s : steps) {
        const MenuView after = m.view(s.hover, s.sub, s.sub_hover);
        shown = rerender(before, shown, after);
        ASSERT_EQ(shown, render(after)) << s.hover << " " << s.sub << " " << s.sub_hover;
        before = after;
    }
}

} // namespace
