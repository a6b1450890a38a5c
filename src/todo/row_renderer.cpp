/*
 * Draws one to-do row enlarged by SCALE and scales it down to device pixels. row_geometry fixes
 * every position first, draw_row paints the box and then its content over it, with fit_text
 * shortening the text, and _render_row resamples the result. Nothing is kept here between calls,
 * so each call draws the full row again.
 */
#include "todo/row_renderer.h"

#include "appearance/colour.h"
#include "appearance/draw.h"
#include "appearance/image_font.h"
#include "appearance/raster.h"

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

// Palette colours and the results of mix() are strings, turned into a QColor only at the moment of
// drawing.
QColor colour(const std::string& hex) {
    return QColor(QString::fromStdString(hex));
}

// Where each code point of `text` starts, and its length at the end: a row never cuts a
// character in half.
std::vector<qsizetype> char_starts(const QString& text) {
    std::vector<qsizetype> starts;
    starts.reserve(static_cast<std::size_t>(text.size()) + 1);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The low half of a surrogate pair starts no character: one letter followed by one pair
        // gives 0, 1, 3.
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
    // A width of zero or less still gives a drawable image.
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
    // On a very narrow row this drops below zero, and fit_text then ends at "…" alone.
    g.avail = g.W - Pn(50, u, SCALE) - Pn(48, u, SCALE);
    g.del_x = g.W - Pn(26, u, SCALE);
    // Cut to whole window pixels before scaling up: 16 at u = 1.3 is 20.8, so 20 * SCALE; at u =
    // 0.5 the minimum of 11 applies.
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
        // Rounded up so that the search ends: with lo = 3 and hi = 4, a mid of 3 that fits would
        // leave lo unchanged for ever.
        const std::size_t mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(text.left(starts[mid]) + ELLIPSIS) <= avail)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(starts[lo]) + ELLIPSIS;
}

QImage draw_row(const RowState& s) {
    const RowGeometry g = row_geometry(s);
    const Palette& pal = *s.pal;
    QImage img(g.W, g.H, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter d;
    begin_replace_painter(d, img);

    // Done wins over hover, so a finished row keeps its fill under the pointer.
    const std::string fill = s.done    ? pal.row_done
                             : s.hover ? mix(pal.row, pal.bg_top, 0.45)
                                       : pal.row;
    const std::string outline =
        s.decor == "glass" ? mix(pal.bg_bottom, "#FFFFFF", 0.85) : mix(pal.line, "#FFFFFF", 0.55);
    // Margins and corner radius are plain image pixels and do not follow u, unlike the content.
    const Box box{6, 9, g.W - 6.0, g.H - 9.0};
    fill_rounded_rect(d, box, 30, colour(fill));
    outline_rounded_rect(d, box, 30, colour(outline), 3);

    const Box circle{double(g.cx - g.r), double(g.cy - g.r), double(g.cx + g.r),
                     double(g.cy + g.r)};
    if (s.done) {
        fill_ellipse(d, circle, colour(pal.accent));
        polyline(d, {g.tick[0], g.tick[1], g.tick[2]}, colour(pal.accent_fg), g.stroke);
    } else {
        outline_ellipse(d, circle, colour(pal.dim), g.stroke);
    }

    const QFont& font = image_font(s.font_family, g.text_px);
    const QString shown = fit_text(s.text, font, g.avail);
    if (!shown.isEmpty()) {
        const std::string ink = s.done ? mix(pal.fg, pal.bg_top, 0.42) : pal.fg;
        txt_left(d, g.text_x, g.cy, shown, font, colour(ink));
        if (s.done) {
            // Measured on the shortened text, so the line also crosses the "…" and stops there.
            const double end = g.text_x + QFontMetricsF(font).horizontalAdvance(shown);
            line(d, QPointF(g.text_x, g.cy), QPointF(end, g.cy),
                 colour(mix(pal.fg, pal.bg_top, 0.35)), g.stroke);
        }
    }

    if (s.hover)
        txt_center(d, g.del_x, g.cy, DELETE_GLYPH, image_font(DELETE_FONT, g.del_px),
                   colour(pal.accent));
    // Painting must be finished before the image is handed on.
    d.end();
    return img;
}

QImage _render_row(const RowState& s) {
    const int w = std::max(1, s.w);
    // Rounded to whole device pixels: at dpr 1.25 a width of 296 gives 370, and the height of 42
    // gives 52.5, so 53.
    QImage out = lanczos_resize(draw_row(s), std::max(1, int(std::lround(w * s.dpr))),
                                std::max(1, int(std::lround(ROW_H * s.dpr))));
    out.setDevicePixelRatio(s.dpr);
    return out;
}

} // namespace pindrel
