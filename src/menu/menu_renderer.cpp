/*
 * Lays out a popup menu, finds the item under a point and paints the whole window to an image.
 * Layout works in window pixels: the heights of the two panels go through window_height into
 * _place, which gives the window's rectangle. Painting works in image pixels, IMG_SCALE times
 * larger: render has draw_menu paint both columns, then shrinks the result to win_w by win_h.
 * Nothing is kept between calls, so the caller must pass the same items and sub-panel state to
 * layout and painting.
 */
#include "menu/menu_renderer.h"

#include "appearance/draw.h"
#include "appearance/image_font.h"
#include "appearance/raster.h"

#include <QColor>
#include <QPainter>
#include <algorithm>

namespace pindrel::menu {

int item_height(const MenuItem& item) {
    return item.is_sep() ? SEP_H : ITEM_H;
}

// Separators get a band too, so a band's index is its item's index.
std::vector<Band> item_bands(Items items) {
    std::vector<Band> bands;
    bands.reserve(items.size());
    int y = PAD;
    for (const MenuItem& it : items) {
        const int h = item_height(it);
        bands.push_back({y, y + h});
        y += h;
    }
    return bands;
}

int _height(Items items) {
    int h = 2 * PAD;
    for (const MenuItem& it : items)
        h += item_height(it);
    return h;
}

// An empty sub-panel counts as 0, not as the two paddings _height would give.
int _sub_height(Items sub_items) {
    return sub_items.empty() ? 0 : _height(sub_items);
}

int window_height(int main_h, bool sub_open, int sub_h) {
    return sub_open ? std::max(main_h, PAD + sub_h + PAD) : main_h;
}

int _item_at(Items items, int y) {
    // `rel` is y measured from the top of the current item. Above the first item it starts
    // negative and only falls, so nothing matches; a separator or the space below the last item
    // also gives -1.
    int rel = y - PAD;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int h = item_height(items[i]);
        if (rel >= 0 && rel < h && !items[i].is_sep())
            return static_cast<int>(i);
        rel -= h;
    }
    return -1;
}

QRect _place(QPoint anchor, int main_h, bool sub_open, int sub_h, QSize screen) {
    const int w = sub_open ? 2 * WIDTH : WIDTH;
    const int h = window_height(main_h, sub_open, sub_h);
    int x = anchor.x();
    int y = anchor.y();
    // With a screen 1000 wide and w = 300, an anchor at x = 800 moves to 1000 - 300 - 8 = 692.
    if (x + w > screen.width())
        x = screen.width() - w - 8;
    if (y + h > screen.height())
        y = screen.height() - h - 8;
    // The lower bound of 4 comes last and wins: a window too big for the screen keeps its top left
    // corner visible and runs over the far edges.
    return QRect(std::max(4, x), std::max(4, y), w, h);
}

namespace {

constexpr int M = WIDTH * IMG_SCALE; // right edge of the main column, image pixels
constexpr int RADIUS_IMG = 28;
constexpr int FONT_PX = 28;
const char* const FONT_FAMILY = "微软雅黑";

const QColor PANEL_FILL(0x25, 0x2B, 0x37);
const QColor PANEL_OUTLINE(0x3A, 0x43, 0x52);
const QColor DIVIDER(0x32, 0x3B, 0x49);
const QColor HOVER(0x37, 0x41, 0x5A);
const QColor CHECK(0x7F, 0xB4, 0xFF);
const QColor LABEL(0xE9, 0xED, 0xF5);
const QColor LABEL_OFF(0xB9, 0xC2, 0xD0);
const QColor ARROW(0x8B, 0x98, 0xAD);

void draw_column(QPainter& d, Items items, int hover, int left, int right, bool arrows) {
    const QFont& font = image_font(FONT_FAMILY, FONT_PX);
    // The steps here are image pixels. Rows line up with _item_at only while 16, 20 and 72 equal
    // PAD, SEP_H and ITEM_H times IMG_SCALE.
    int y = 16;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const MenuItem& it = items[i];
        if (it.is_sep()) {
            const int cy = y + 10;
            line(d, QPointF(left + 36, cy), QPointF(right - 36, cy), DIVIDER, 2);
            y += 20;
            continue;
        }
        if (static_cast<int>(i) == hover)
            fill_rounded_rect(d, Box{left + 12.0, y + 6.0, right - 12.0, y + 66.0}, 20, HOVER);
        const int cy = y + 36;
        const bool marked = it.marked();
        if (marked)
            _draw_check(d, left + 48, cy, 2, CHECK);
        // Only an unmarked "check" is dimmed; other types keep the full colour.
        const QColor& colour = (!marked && it.type == "check") ? LABEL_OFF : LABEL;
        txt_left(d, left + 88, cy, QString::fromStdString(it.label), font, colour);
        if (arrows && it.is_sub())
            txt_center(d, right - 36, cy, QStringLiteral("›"), font, ARROW);
        y += 72;
    }
}

// The alpha of every pixel of `img` (premultiplied) becomes that of `mask`.
QImage replace_alpha(const QImage& img, const QImage& mask) {
    // Straight alpha keeps the colours whole while alpha is swapped; premultiplied ones would stay
    // darkened by the old alpha. The mask must be as large as `img`.
    QImage straight = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(straight.scanLine(y));
        const uchar* a = mask.constScanLine(y);
        for (int x = 0; x < straight.width(); ++x)
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), a[x]);
    }
    return straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage draw_menu(const MenuView& v) {
    const int W = v.win_w * IMG_SCALE;
    const int H = v.win_h * IMG_SCALE;
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter d;
        begin_replace_painter(d, img);
        fill_rounded_rect(d, {4, 4, double(W - 4), double(H - 4)}, RADIUS_IMG, PANEL_FILL);
        outline_rounded_rect(d, {4, 4, double(W - 4), double(H - 4)}, RADIUS_IMG, PANEL_OUTLINE, 2);
        draw_column(d, v.items, v.hover, 0, M, true);
        if (v.sub_open) {
            // The sub column fills M to W, so win_w has to be the doubled width _place gives.
            line(d, QPointF(M, 16), QPointF(M, H - 16), DIVIDER, 2);
            draw_column(d, v.sub_items, v.sub_hover, M, W, false);
        }
    }
    QImage mask(W, H, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter d;
        begin_replace_painter(d, mask);
        fill_rounded_rect(d, {0, 0, double(W), double(H)}, RADIUS_IMG, Qt::white);
    }
    return replace_alpha(img, mask);
}

QImage render(const MenuView& v) {
    return lanczos_resize(draw_menu(v), v.win_w, v.win_h);
}

} // namespace pindrel::menu
