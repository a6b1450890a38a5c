#pragma once
// Drawing helpers shared by the card, the to-do rows and the menu. All coordinates are
// image pixels; the point (x, y) is the centre of pixel (x, y).
//
// Shapes replace the pixels they cover and are never anti-aliased; they are drawn with
// the colour's red, green and blue at alpha 255, whatever alpha the colour carries. The
// card and the menu replace their whole alpha channel by a mask and the rows draw only
// opaque colours, so a shape's alpha is never visible; drawing opaque keeps the
// premultiplied pipeline exact (a premultiplied colour with alpha would change its RGB)
// and makes text's blend by coverage a plain linear mix. The canvas is an opaque (or
// transparent) Format_ARGB32_Premultiplied image; masks may be Format_Grayscale8. Layers
// that really composite (soft_glow) do so in our own code.
//
// Geometry:
// - A box (l, t, r, b) includes both edges; fractional coordinates are rounded to the
//   nearest pixel (halves upward). A fill covers l..r and t..b.
// - The outline of width n of a box shape lies inside the box: its outer edge is the
//   box's edge, its inner edge the box inset by n.
// - A rounded rectangle whose radius reaches half its height (2 * radius >= b - t - 1)
//   takes the radius floor((b - t) / 2), and likewise for its width.
// - Polygons and lines cover the pixels whose centres lie inside; a centre exactly on a
//   left or top edge counts, one on a right or bottom edge does not. So a line of width
//   n is centred on its path and covers n pixels across it, and a flat-capped line from
//   x0 to x1 covers x0 .. x1 - 1.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

namespace pindrel {

struct Box {
    double l = 0, t = 0, r = 0, b = 0; // both edges inside the box
};

// How a line ends: cut square at its end point, extended by half the width, or round.
enum class Cap { flat, square, round };

void fill_rect(QPainter& d, const Box& box, const QColor& colour);
void outline_rect(QPainter& d, const Box& box, const QColor& colour, int width);
void fill_rounded_rect(QPainter& d, const Box& box, double radius, const QColor& colour);
// The span [x0, x1] that fill_rounded_rect covers in row y, before clipping to the image;
// false for a row it leaves empty.
bool rounded_rect_span(const Box& box, double radius, int y, int& x0, int& x1);
void outline_rounded_rect(QPainter& d, const Box& box, double radius, const QColor& colour,
                          int width);
// The ellipse inscribed in the box.
void fill_ellipse(QPainter& d, const Box& box, const QColor& colour);
void outline_ellipse(QPainter& d, const Box& box, const QColor& colour, int width);
void fill_polygon(QPainter& d, const std::vector<QPointF>& points, const QColor& colour);
void line(QPainter& d, QPointF p0, QPointF p1, const QColor& colour, double width,
          Cap cap = Cap::flat);
// Segments joined by round joints; `cap` shapes the two free ends.
void polyline(QPainter& d, const std::vector<QPointF>& points, const QColor& colour, double width,
              Cap cap = Cap::flat);

// The ink box of `text` in `font`, relative to the drawing origin (the left end of the
// baseline), in whole pixels, measured from the drawn pixels (the only exact source);
// right() and bottom() lie one past the last inked pixel. Empty for text without ink.
// Cached per font and text.
QRectF ink_box(const QString& text, const QFont& font);

// Text blends by its coverage (source-over, anti-aliased) whatever the painter's mode.
// txt_center puts the centre of the ink box on (cx, cy); txt_left centres it vertically
// on cy and starts the text at x as the font places it.
void txt_center(QPainter& d, double cx, double cy, const QString& text, const QFont& font,
                const QColor& fill);
void txt_left(QPainter& d, double x, double cy, const QString& text, const QFont& font,
              const QColor& fill);
// Check mark: (x, cy + 3s) -> (x + 3.5s, cy + 6.5s) -> (x + 9s, cy - 4s), width
// max(1, trunc(2s)), round middle joint, ends cut square.
void _draw_check(QPainter& d, double x, double cy, double s, const QColor& colour);

// `img` (opaque or not) with an ellipse of `colour` (with alpha), inscribed in `box`
// and blurred by a Gaussian of standard deviation `radius`, laid over it ("over" on
// straight alpha, exactly as blurring all four straight channels of a transparent-black
// layer would give: the rim darkens as it fades). Beyond the image the layer is
// transparent, so the box may reach outside. `img` is not changed. The QRectF form
// takes the box as (left(), top(), right(), bottom()), i.e. QRectF(QPointF(l, t),
// QPointF(r, b)).
// Taken by value: a caller that hands its image over with std::move has it glowed in
// place, without a copy; any other caller's image stays as it was.
QImage soft_glow(QImage img, const Box& box, const QColor& colour, double radius);
QImage soft_glow(QImage img, const QRectF& box, const QColor& colour, double radius);

// A painter set up for the drawing rules: shapes replace pixels (source mode, no
// anti-aliasing); text stays anti-aliased.
void begin_replace_painter(QPainter& d, QImage& img);

} // namespace pindrel
