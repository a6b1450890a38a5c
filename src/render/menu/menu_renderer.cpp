#include "render/menu/menu_renderer.h"

#include "render/draw/draw.h"
#include "render/draw/image_font.h"
#include "render/draw/raster.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace pindrel::menu {

int item_height(const MenuItem& item) {
    return item.is_sep() ? SEP_H : ITEM_H;
}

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

int _sub_height(Items sub_items) {
    return sub_items.empty() ? 0 : _height(sub_items);
}

int window_height(int main_h, bool sub_open, int sub_h) {
    return sub_open ? std::max(main_h, PAD + sub_h + PAD) : main_h;
}

int _item_at(Items items, int y) {
    int rel = y - PAD;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int h = item_height(items[i]);
        if (rel >= 0 && rel < h && !items[i].is_sep())
            return static_cast<int>(i);
        rel -= h;
    }
    return -1;
}

QRect _place(QPoint anchor, int main_h, bool sub_open, int sub_h, const QRect& area) {
    const int w = sub_open ? 2 * WIDTH : WIDTH;
    const int h = window_height(main_h, sub_open, sub_h);
    int x = anchor.x();
    int y = anchor.y();
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    if (x + w > right)
        x = right - w - 8;
    if (y + h > bottom)
        y = bottom - h - 8;
    return QRect(std::max(area.x() + 4, x), std::max(area.y() + 4, y), w, h);
}

namespace {

constexpr int M = WIDTH * IMG_SCALE; // right edge of the main column, image pixels
constexpr int RADIUS_IMG = 28;
constexpr int FONT_PX = 28;
const char* const FONT_FAMILY = "微软雅黑";

void draw_column(QPainter& d, Items items, int hover, int left, int right, bool arrows) {
    const QFont& font = image_font(FONT_FAMILY, FONT_PX);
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
        const QColor& colour = (!marked && it.type == MenuKind::check) ? LABEL_OFF : LABEL;
        txt_left(d, left + 88, cy, QString::fromStdString(it.label), font, colour);
        if (arrows && it.is_sub())
            txt_center(d, right - 36, cy, QStringLiteral("›"), font, ARROW);
        y += 72;
    }
}

// The alpha of every pixel of `img` (premultiplied) becomes that of `mask`.
QImage replace_alpha(const QImage& img, const QImage& mask) {
    QImage straight = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(straight.scanLine(y));
        const uchar* a = mask.constScanLine(y);
        for (int x = 0; x < straight.width(); ++x)
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), a[x]);
    }
    return straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Image rows [y0, y0 + rows) of the menu drawn at IMG_SCALE. The whole surface is drawn
// on, clipped to the rows, so every shape lands on the same pixels as in a whole image.
QImage draw_rows(const MenuView& v, int y0, int rows) {
    const int W = v.win_w * IMG_SCALE;
    const int H = v.win_h * IMG_SCALE;
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter d;
        begin_replace_painter(d, img);
        d.setClipRect(0, y0, W, rows);
        const Box panel{4, 4, W - 4.0, H - 4.0};
        fill_rounded_rect(d, panel, RADIUS_IMG, PANEL_FILL);
        outline_rounded_rect(d, panel, RADIUS_IMG, PANEL_OUTLINE, 2);
        draw_column(d, v.items, v.hover, 0, M, true);
        if (v.sub_open) {
            line(d, QPointF(M, 16), QPointF(M, H - 16), DIVIDER, 2);
            draw_column(d, v.sub_items, v.sub_hover, M, W, false);
        }
    }
    // The mask turns the strip outside the outline opaque black and cuts the corners.
    QImage mask(W, H, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter d;
        begin_replace_painter(d, mask);
        d.setClipRect(0, y0, W, rows);
        fill_rounded_rect(d, Box{0, 0, double(W), double(H)}, RADIUS_IMG, Qt::white);
    }
    if (y0 == 0 && rows == H)
        return replace_alpha(img, mask);
    return replace_alpha(img.copy(0, y0, W, rows), mask.copy(0, y0, W, rows));
}

// Window rows that a highlight change touches: the bands of the entries losing and
// gaining it.
void add_band(std::vector<Band>& out, Items items, int index) {
    if (index >= 0 && index < static_cast<int>(items.size()))
        out.push_back(item_bands(items)[index]);
}

bool same_layout(const MenuView& a, const MenuView& b) {
    return a.items.data() == b.items.data() && a.items.size() == b.items.size() &&
           a.sub_open == b.sub_open &&
           (!a.sub_open || (a.sub_items.data() == b.sub_items.data() &&
                            a.sub_items.size() == b.sub_items.size())) &&
           a.win_w == b.win_w && a.win_h == b.win_h;
}

// Rows of context around a redrawn strip, in window pixels: the Lanczos kernel reaches
// 3 window rows (6 image rows) either way, so rows this far inside come out exactly as
// from the whole image.
constexpr int CONTEXT = 4;

} // namespace

QImage draw_menu(const MenuView& v) {
    return draw_rows(v, 0, v.win_h * IMG_SCALE);
}

QImage render(const MenuView& v) {
    if (v.dpr <= 1.0)
        return lanczos_resize(draw_menu(v), v.win_w, v.win_h);
    // Scaled screens get as many pixels as they show, from the same drawing.
    const int w = std::max(1, static_cast<int>(std::lround(v.win_w * v.dpr)));
    const int h = std::max(1, static_cast<int>(std::lround(v.win_h * v.dpr)));
    QImage drawn = draw_menu(v);
    QImage out = drawn.size() == QSize(w, h)
                     ? drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                     : lanczos_resize(drawn, w, h);
    out.setDevicePixelRatio(v.dpr);
    return out;
}

QImage rerender(const MenuView& before, const QImage& shown, const MenuView& after) {
    // The strips are drawn at one image pixel per window pixel only.
    if (after.dpr != 1.0 || before.dpr != after.dpr || !same_layout(before, after) ||
        shown.size() != QSize(after.win_w, after.win_h) ||
        shown.format() != QImage::Format_ARGB32_Premultiplied)
        return render(after);
    std::vector<Band> dirty;
    if (before.hover != after.hover) {
        add_band(dirty, after.items, before.hover);
        add_band(dirty, after.items, after.hover);
    }
    if (after.sub_open && before.sub_hover != after.sub_hover) {
        add_band(dirty, after.sub_items, before.sub_hover);
        add_band(dirty, after.sub_items, after.sub_hover);
    }
    QImage out = shown;
    for (const Band& band : dirty) {
        const int top = std::max(0, band.top - CONTEXT);
        const int bottom = std::min(after.win_h, band.bottom + CONTEXT);
        const QImage strip =
            lanczos_resize(draw_rows(after, top * IMG_SCALE, (bottom - top) * IMG_SCALE),
                           after.win_w, bottom - top);
        const int bytes = after.win_w * 4;
        for (int y = band.top; y < band.bottom; ++y)
            std::memcpy(out.scanLine(y), strip.constScanLine(y - top), bytes);
    }
    return out;
}

} // namespace pindrel::menu
