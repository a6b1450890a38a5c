/*
 * Paints a row of the notes list from a ListRowState. draw_at() lays the row out through
 * geometry(), then paints from back to front: background, selection, swatch, the label at the
 * right, and the texts in the width that label leaves. render_list_row() has it drawn SCALE times
 * too large and reduces the result, while draw_list_row() hands back the large drawing itself.
 * Match marks must arrive as UTF-16 ranges, which utf16_marks() makes from byte ranges. Both
 * palette pointers of the state must be set, as they are dereferenced without a check.
 */
#include "render/list/list_renderer.h"

#include "core/look/colour.h"
#include "render/draw/draw.h"
#include "render/draw/image_font.h"
#include "render/draw/qt_colour.h"
#include "render/draw/raster.h"
#include "render/todo/row_renderer.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pindrel {

namespace {

// Marks behind the drawn text `shown` (a start of the text, maybe with "…" after it, or
// "…" before the rest) at x, cy: each marked range as a filled box under its characters.
void draw_marks(QPainter& d, double x, double cy, int px, const QString& shown,
                const TextMarks& marks, const QFont& font, const QColor& fill) {
    const QFontMetricsF fm(font);
    // A final "…" stands for text that was cut off, so no mark may cover it: for "abcd…" usable is
    // 4, and a range [2, 9) shrinks to [2, 4).
    const int usable = static_cast<int>(
        shown.endsWith(QStringLiteral("…")) && !shown.isEmpty() ? shown.size() - 1 : shown.size());
    for (auto [b, e] : marks) {
        e = std::min(e, usable);
        // A range that lay wholly in the cut part is empty after the clamp and is dropped here.
        if (b >= e)
            continue;
        // Both edges are measured from the start of the text, so they follow the real character
        // widths from the same x at which the text is drawn.
        const double x0 = x + fm.horizontalAdvance(shown.left(b));
        const double x1 = x + fm.horizontalAdvance(shown.left(e));
        const double half = px * 0.68;
        fill_rounded_rect(d, Box{x0 - 2, cy - half, x1 + 1, cy + half}, px * 0.2, fill);
    }
}

// Positions and font sizes in pixels of the enlarged drawing; the two _cy values are the vertical
// middles of the text lines.
struct Geometry {
    int W = 0, H = 0;
    int pad = 0, swatch_l = 0, swatch_r = 0, swatch_t = 0, swatch_b = 0;
    int text_x = 0, right = 0, title_cy = 0, detail_cy = 0;
    int title_px = 0, small_px = 0;
};

Geometry geometry(const ListRowState& s, int W, int H) {
    // k is the number of drawn pixels per window pixel, with any dpr already inside W: s.w = 360
    // drawn at W = 1440 gives 4. The max keeps a zero width from dividing by zero.
    const double u = s.u, k = double(W) / std::max(1, s.w);
    Geometry g;
    g.W = W;
    g.H = H;
    g.pad = Pn(6, u, k);
    g.swatch_l = Pn(14, u, k);
    g.swatch_r = g.swatch_l + Pn(20, u, k);
    g.swatch_t = H / 2 - Pn(12, u, k);
    g.swatch_b = H / 2 + Pn(12, u, k);
    g.text_x = g.swatch_r + Pn(12, u, k);
    g.right = W - Pn(14, u, k);
    // The lines sit at fractions of the height, so the title keeps its place whether or not there
    // is a detail line. H = 216 gives 77 and 151.
    g.title_cy = static_cast<int>(H * 0.36);
    g.detail_cy = static_cast<int>(H * 0.70);
    g.title_px = Pn(15, u, k);
    g.small_px = Pn(12, u, k);
    return g;
}

// `behind` is the colour already painted under the swatch; the glass style mixes it into its fill,
// so that pane changes with the selection.
void draw_swatch(QPainter& d, const ListRowState& s, const Geometry& g, Rgba behind) {
    const Palette& np = *s.note_palette;
    const Box box{double(g.swatch_l), double(g.swatch_t), double(g.swatch_r), double(g.swatch_b)};
    // Recovers the combined scale from the swatch, which is laid out 20 units wide: 40 pixels give
    // k = 2, so a skeuo radius of 10 and an outline of 2.
    const double k = double(g.swatch_r - g.swatch_l) / 20.0;
    // The style shows in the shape: rounded paper, a square ink card, a pale glass pane.
    const double radius = s.note_decor == Decor::skeuo ? 5 * k
                          : s.note_decor == Decor::ink ? 0
                                                       : 7 * k;
    const Rgba fill = s.note_decor == Decor::glass ? mix(np.bg_top, behind, 0.45) : np.bg_top;
    fill_rounded_rect(d, box, radius, qcolor(fill));
    outline_rounded_rect(d, box, radius, qcolor(mix(np.line, np.fg, 0.3)),
                         std::max(1, static_cast<int>(std::lround(k))));
}

} // namespace

// Decodes the text up to each offset and takes the length of the result. In "日本" the bytes 3 to 6
// become units 1 to 2; a character of four bytes counts as two units. Offsets must lie on
// character boundaries, or the cut character decodes to a replacement.
TextMarks utf16_marks(const std::string& text, const std::vector<TextMatch::Span>& spans) {
    TextMarks marks;
    for (const TextMatch::Span& s : spans) {
        // Offsets past the end are pulled back to it, so a span wholly beyond the text becomes
        // empty and is skipped.
        const std::size_t b = std::min(s.begin, text.size()), e = std::min(s.end, text.size());
        if (b >= e)
            continue;
        marks.emplace_back(static_cast<int>(QString::fromUtf8(text.data(), qsizetype(b)).size()),
                           static_cast<int>(QString::fromUtf8(text.data(), qsizetype(e)).size()));
    }
    return marks;
}

QString when_label(const QDateTime& changed, const QDateTime& now) {
    if (!changed.isValid())
        return {};
    // Both times are put on the same UTC offset before their dates are compared. A change at 23:30
    // UTC on 2 January, seen from UTC+8, counts as 07:30 on 3 January.
    const QDateTime at = changed.toOffsetFromUtc(now.offsetFromUtc());
    if (at.date() == now.date())
        return at.toString(QStringLiteral("HH:mm"));
    // The calendar year decides, not the time passed: 31 December seen on 1 January is shown with
    // its year.
    if (at.date().year() == now.date().year())
        return at.toString(QStringLiteral("M月d日"));
    return at.toString(QStringLiteral("yyyy年M月d日"));
}

// The height grows with u but does not fall below LIST_ROW_H: u = 1.5 gives 81, u = 0.5 still
// gives 54.
int list_row_height(double u) {
    return std::max(LIST_ROW_H, static_cast<int>(std::lround(LIST_ROW_H * u)));
}

namespace {

QImage draw_at(const ListRowState& s, int W, int H) {
    const Palette& pal = *s.pal;
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    img.fill(qcolor(pal.bg_top));
    QPainter d;
    begin_replace_painter(d, img);
    const Geometry g = geometry(s, W, H);
    // Follows the colour the contents will stand on, so that the swatch and the marks blend with
    // the selection as well as with the plain background.
    Rgba behind = pal.bg_top;
    if (s.selected) {
        behind = s.focused ? mix(pal.accent, pal.bg_top, 0.78) : mix(pal.dim, pal.bg_top, 0.85);
        const Box box{double(g.pad), double(g.pad / 2), double(W - 1 - g.pad),
                      double(H - 1 - g.pad / 2)};
        fill_rounded_rect(d, box, g.pad * 1.5, qcolor(behind));
        if (s.focused)
            outline_rounded_rect(d, box, g.pad * 1.5, qcolor(pal.accent), std::max(1, g.pad / 3));
    }
    draw_swatch(d, s, g, behind);

    const Rgba mark = mix(pal.accent, behind, 0.55);
    const QFont& small = image_font(s.font_family, g.small_px);
    // The time and the closed mark at the right, the texts in what is left.
    QString right_text = s.when;
    if (s.closed)
        right_text = right_text.isEmpty()
                         ? QString::fromUtf8(CLOSED_MARK)
                         : QString::fromUtf8(CLOSED_MARK) + QStringLiteral(" · ") + right_text;
    // Measured before the title is fitted, because the title gives way to this label.
    const double right_w =
        right_text.isEmpty() ? 0 : QFontMetricsF(small).horizontalAdvance(right_text);
    if (!right_text.isEmpty())
        txt_left(d, g.right - right_w, g.title_cy, right_text, small,
                 qcolor(s.closed ? mix(pal.dim, pal.accent, 0.35) : pal.dim));

    const QFont& title_font = image_font(s.font_family, g.title_px);
    // A label also costs a gap of two pads: right = 1000, text_x = 200, right_w = 150 and pad = 12
    // leave 626.
    const double title_avail = g.right - g.text_x - (right_w > 0 ? right_w + g.pad * 2 : 0);
    const QString title = fit_text(s.title, title_font, title_avail);
    // Marks go down before their text, or the filled boxes would cover the characters.
    draw_marks(d, g.text_x, g.title_cy, g.title_px, title, s.title_marks, title_font, qcolor(mark));
    txt_left(d, g.text_x, g.title_cy, title, title_font,
             qcolor(s.closed ? mix(pal.fg, pal.bg_top, 0.3) : pal.fg));

    if (!s.detail.isEmpty()) {
        // The label stands on the title's line, so the detail may use the full width.
        const QString detail = fit_text(s.detail, small, g.right - g.text_x);
        draw_marks(d, g.text_x, g.detail_cy, g.small_px, detail, s.detail_marks, small,
                   qcolor(mark));
        txt_left(d, g.text_x, g.detail_cy, detail, small, qcolor(pal.dim));
    }
    // A hairline between rows.
    if (!s.selected)
        fill_rect(d, Box{double(g.text_x), double(H - 1), double(W - 1 - g.pad), double(H - 1)},
                  qcolor(mix(pal.line, pal.bg_top, 0.6)));
    return img;
}

} // namespace

QImage draw_list_row(const ListRowState& s) {
    const int w = std::max(1, s.w);
    return draw_at(s, w * SCALE, list_row_height(s.u) * SCALE);
}

QImage render_list_row(const ListRowState& s) {
    // Width and height are rounded to device pixels first and multiplied by SCALE afterwards, so
    // the reduction is by exactly SCALE on both axes. For w = 360, u = 1 and dpr = 1.25 the result
    // is 450 x 68.
    const int w = std::max(1, int(std::lround(std::max(1, s.w) * s.dpr)));
    const int h = std::max(1, int(std::lround(list_row_height(s.u) * s.dpr)));
    QImage out = lanczos_resize(draw_at(s, w * SCALE, h * SCALE), w, h);
    // Tells Qt that the image holds dpr pixels per window pixel, so it is shown at the row's
    // window size.
    out.setDevicePixelRatio(s.dpr);
    return out;
}

} // namespace pindrel
