#include "render/todo/row_renderer.h"

#include "core/look/colour.h"
#include "render/draw/draw.h"
#include "render/draw/image_font.h"
#include "render/draw/qt_colour.h"
#include "render/draw/raster.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace pindrel {
namespace {

const char* const DELETE_FONT = "微软雅黑";
const QString ELLIPSIS = QStringLiteral("…");
const QString DELETE_GLYPH = QStringLiteral("×");

// Where each code point of `text` starts, and its length at the end: a row never cuts a
// character in half.
std::vector<qsizetype> char_starts(const QString& text) {
    std::vector<qsizetype> starts;
    starts.reserve(static_cast<std::size_t>(text.size()) + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i > 0 && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate())
            continue;
        starts.push_back(i);
    }
    starts.push_back(text.size());
    return starts;
}

} // namespace

RowGeometry row_geometry(const RowState& s) {
    const double u = s.u;
    RowGeometry g;
    g.W = std::max(1, s.w) * SCALE;
    g.H = ROW_H * SCALE;
    g.cy = g.H / 2;
    g.cx = Pn(26, u, SCALE);
    g.r = Pn(9, u, SCALE);
    g.stroke = std::max(2, Pn(2, u, SCALE));
    g.tick[0] = QPointF(g.cx - Pn(4, u, SCALE), g.cy);
    g.tick[1] = QPointF(g.cx - Pn(1, u, SCALE), g.cy + Pn(4, u, SCALE));
    g.tick[2] = QPointF(g.cx + Pn(5, u, SCALE), g.cy - Pn(4, u, SCALE));
    g.text_x = Pn(50, u, SCALE);
    g.avail = g.W - Pn(50, u, SCALE) - Pn(48, u, SCALE);
    g.del_x = g.W - Pn(26, u, SCALE);
    g.text_px = std::max(11, static_cast<int>(std::trunc(s.row_px * u))) * SCALE;
    g.del_px = Pn(15, u, SCALE);
    return g;
}

QString fit_text(const QString& text, const QFont& font, double avail) {
    const QFontMetricsF fm(font);
    if (fm.horizontalAdvance(text) <= avail)
        return text;
    // The longest start that fits with "…" after it. Widths grow with every character,
    // so the search halves instead of dropping one character at a time.
    const std::vector<qsizetype> starts = char_starts(text);
    std::size_t lo = 0, hi = starts.size() - 1; // lo: the answer when nothing else fits
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(text.left(starts[mid]) + ELLIPSIS) <= avail)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(starts[lo]) + ELLIPSIS;
}

namespace {

struct BoxColours {
    Rgba fill, outline;
};

BoxColours box_colours(const RowState& s) {
    const Palette& pal = *s.pal;
    return {s.done    ? pal.row_done
            : s.hover ? mix(pal.row, pal.bg_top, 0.45)
                      : pal.row,
            s.decor == Decor::glass ? mix(pal.bg_bottom, OPAQUE_WHITE, 0.85)
                                    : mix(pal.line, OPAQUE_WHITE, 0.55)};
}

// The rounded box alone, W x H, transparent around it.
QImage draw_box(int W, int H, const BoxColours& c) {
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter d;
    begin_replace_painter(d, img);
    const Box box{6, 9, W - 6.0, H - 9.0};
    fill_rounded_rect(d, box, 30, qcolor(c.fill));
    outline_rounded_rect(d, box, 30, qcolor(c.outline), 3);
    return img;
}

// Everything inside the box: the check mark, the text and the delete glyph.
void draw_content(QImage& img, const RowState& s, const RowGeometry& g) {
    const Palette& pal = *s.pal;
    QPainter d;
    begin_replace_painter(d, img);
    const Box circle{double(g.cx - g.r), double(g.cy - g.r), double(g.cx + g.r),
                     double(g.cy + g.r)};
    if (s.done) {
        fill_ellipse(d, circle, qcolor(pal.accent));
        polyline(d, {g.tick[0], g.tick[1], g.tick[2]}, qcolor(pal.accent_fg), g.stroke);
    } else {
        outline_ellipse(d, circle, qcolor(pal.dim), g.stroke);
    }

    const QFont& font = image_font(s.font_family, g.text_px);
    const QString shown = fit_text(s.text, font, g.avail);
    if (!shown.isEmpty()) {
        const Rgba ink = s.done ? mix(pal.fg, pal.bg_top, 0.42) : pal.fg;
        txt_left(d, g.text_x, g.cy, shown, font, qcolor(ink));
        if (s.done) {
            const double end = g.text_x + QFontMetricsF(font).horizontalAdvance(shown);
            line(d, QPointF(g.text_x, g.cy), QPointF(end, g.cy),
                 qcolor(mix(pal.fg, pal.bg_top, 0.35)), g.stroke);
        }
    }

    if (s.hover)
        txt_center(d, g.del_x, g.cy, DELETE_GLYPH, image_font(DELETE_FONT, g.del_px),
                   qcolor(pal.accent));
}

// ---- the downsample -----------------------------------------------------------------
//
// Most of a row is its plain box, the same in every row of a list. The box is drawn and
// scaled down once per look; a row then scales again only the window pixels that its
// content reaches, each from a strip of the drawing wide enough that they come out
// exactly as from the whole drawing.

// The Lanczos-3 kernel, widened by SCALE, reaches 3 * SCALE image pixels either way.
constexpr int REACH = 3 * SCALE;
// Window pixels of context around a strip, beyond what the kernel reaches.
constexpr int CONTEXT = 5;

struct BoxImages {
    int W = 0;
    BoxColours colours;
    QImage full, small;
};

// GUI thread only, like every drawing step: the last few boxes, unlocked.
const BoxImages& box_images(int W, int H, const BoxColours& c) {
    static std::vector<BoxImages> cache;
    for (const BoxImages& b : cache)
        if (b.W == W && b.colours.fill == c.fill && b.colours.outline == c.outline)
            return b;
    if (cache.size() >= 8)
        cache.erase(cache.begin());
    BoxImages b{W, c, draw_box(W, H, c), {}};
    b.small = lanczos_resize(b.full, W / SCALE, H / SCALE);
    cache.push_back(std::move(b));
    return cache.back();
}

// Window columns [first, last] and rows [top, bottom] whose downsample can differ
// between `img` and `box`; empty (first > last) when the images are equal.
struct Dirty {
    std::vector<std::pair<int, int>> columns; // spans of window columns, left to right
    int top = 0, bottom = -1;
};

Dirty dirty_area(const QImage& img, const QImage& box) {
    const int W = img.width(), H = img.height(), w = W / SCALE, h = H / SCALE;
    std::vector<char> col(static_cast<std::size_t>(W), 0);
    int y0 = H, y1 = -1;
    for (int y = 0; y < H; ++y) {
        const auto* a = reinterpret_cast<const quint32*>(img.constScanLine(y));
        const auto* b = reinterpret_cast<const quint32*>(box.constScanLine(y));
        bool any = false;
        for (int x = 0; x < W; ++x)
            if (a[x] != b[x]) {
                col[static_cast<std::size_t>(x)] = 1;
                any = true;
            }
        if (any) {
            y0 = std::min(y0, y);
            y1 = y;
        }
    }
    Dirty d;
    if (y1 < 0)
        return d;
    // An image pixel x reaches the window pixels whose kernels cover it.
    const auto first_out = [](int x) { return std::max(0, (x - REACH) / SCALE - 1); };
    const auto last_out = [w](int x) { return std::min(w - 1, (x + REACH) / SCALE + 1); };
    d.top = first_out(y0);
    d.bottom = std::min(h - 1, (y1 + REACH) / SCALE + 1);
    for (int x = 0; x < W; ++x) {
        if (!col[static_cast<std::size_t>(x)])
            continue;
        const int j0 = first_out(x), j1 = last_out(x);
        // Spans closer than two contexts are scaled as one.
        if (!d.columns.empty() && j0 <= d.columns.back().second + 2 * CONTEXT)
            d.columns.back().second = std::max(d.columns.back().second, j1);
        else
            d.columns.emplace_back(j0, j1);
    }
    return d;
}

// lanczos_resize(img, W / SCALE, H / SCALE), given the same for `box`.
QImage downsample_over(const QImage& img, const BoxImages& box) {
    const Dirty dirty = dirty_area(img, box.full);
    QImage out = box.small.copy();
    const int w = out.width(), h = out.height();
    const int sy0 = std::max(0, dirty.top - CONTEXT), sy1 = std::min(h - 1, dirty.bottom + CONTEXT);
    for (auto [j0, j1] : dirty.columns) {
        const int sx0 = std::max(0, j0 - CONTEXT), sx1 = std::min(w - 1, j1 + CONTEXT);
        // The strip shares the drawing's pixels instead of copying them.
        const QImage source(img.constScanLine(sy0 * SCALE) + sx0 * SCALE * 4,
                            (sx1 - sx0 + 1) * SCALE, (sy1 - sy0 + 1) * SCALE, img.bytesPerLine(),
                            img.format());
        const QImage strip = lanczos_resize(source, sx1 - sx0 + 1, sy1 - sy0 + 1);
        for (int y = dirty.top; y <= dirty.bottom; ++y) {
            const auto* from = reinterpret_cast<const quint32*>(strip.constScanLine(y - sy0));
            auto* to = reinterpret_cast<quint32*>(out.scanLine(y));
            std::copy(from + (j0 - sx0), from + (j1 - sx0) + 1, to + j0);
        }
    }
    return out;
}

} // namespace

QImage draw_row(const RowState& s) {
    const RowGeometry g = row_geometry(s);
    QImage img = draw_box(g.W, g.H, box_colours(s));
    draw_content(img, s, g);
    return img;
}

QImage _render_row(const RowState& s) {
    const RowGeometry g = row_geometry(s);
    const int w = std::max(1, int(std::lround(g.W / SCALE * s.dpr)));
    const int h = std::max(1, int(std::lround(ROW_H * s.dpr)));
    QImage out;
    if (w * SCALE == g.W && h * SCALE == g.H) {
        const BoxImages& box = box_images(g.W, g.H, box_colours(s));
        QImage img = box.full;
        draw_content(img, s, g);
        out = downsample_over(img, box);
    } else {
        out = lanczos_resize(draw_row(s), w, h);
    }
    out.setDevicePixelRatio(s.dpr);
    return out;
}

} // namespace pindrel
