#pragma once
// Geometry and drawing of the popup menu, as pure functions. Lengths are window pixels
// unless a name says image pixels; the menu is drawn at IMG_SCALE image pixels per
// window pixel and scaled down.
#include "render/menu/menu_item.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <span>
#include <vector>

namespace pindrel::menu {

inline constexpr int WIDTH = 220; // one column; the sub-panel is a second one beside it
inline constexpr int ITEM_H = 36;
inline constexpr int SEP_H = 10;
inline constexpr int PAD = 8; // above the first entry, below the last, main panel sides
inline constexpr int IMG_SCALE = 2;

// The menu's colours, the same in every style.
inline const QColor PANEL_FILL{0x25, 0x2B, 0x37};
inline const QColor PANEL_OUTLINE{0x3A, 0x43, 0x52};
inline const QColor DIVIDER{0x32, 0x3B, 0x49};
inline const QColor HOVER{0x37, 0x41, 0x5A};
inline const QColor CHECK{0x7F, 0xB4, 0xFF};
inline const QColor LABEL{0xE9, 0xED, 0xF5};
inline const QColor LABEL_OFF{0xB9, 0xC2, 0xD0};
inline const QColor ARROW{0x8B, 0x98, 0xAD};

using Items = std::span<const MenuItem>;

int item_height(const MenuItem& item);

// Rows [top, bottom) of one entry; every entry of a column has one, separators included.
struct Band {
    int top;
    int bottom;
    bool operator==(const Band&) const = default;
};
std::vector<Band> item_bands(Items items);

// Main height: both margins and every entry.
int _height(Items items);
// Height of an open sub-panel with its margins; 0 for an empty one.
int _sub_height(Items sub_items);
// The window height: the main height, or the taller sub-panel with a margin above and
// below its own height.
int window_height(int main_h, bool sub_open, int sub_h);

// The entry whose band holds y, or -1 for a separator, a margin or below the last entry.
// The x coordinate plays no part.
int _item_at(Items items, int y);
inline int _sub_item_at(Items sub_items, int y) {
    return _item_at(sub_items, y);
}

// The window rectangle on the screen: from the anchor, pulled back 8 inside the right and
// bottom edges of `area` (the available area of the anchor's screen), never nearer than 4
// to its top or left edge.
QRect _place(QPoint anchor, int main_h, bool sub_open, int sub_h, const QRect& area);

// Everything that is visible.
struct MenuView {
    Items items;
    int hover = -1;
    bool sub_open = false;
    Items sub_items; // meaningful while sub_open
    int sub_hover = -1;
    int win_w = WIDTH;
    int win_h = 0;
    double dpr = 1.0; // device pixel ratio of the screen; the image is win_w*dpr wide
};

// The menu at IMG_SCALE times the window size, before scaling down.
QImage draw_menu(const MenuView& view);
// The finished image, win_w x win_h window pixels (times dpr, with that device pixel
// ratio), premultiplied ARGB.
QImage render(const MenuView& view);
// The image of `after`, made from `shown`, the image of `before`: where only highlights
// moved, just the rows of the entries concerned are drawn and scaled again, with the
// same result as render(after).
QImage rerender(const MenuView& before, const QImage& shown, const MenuView& after);

} // namespace pindrel::menu
