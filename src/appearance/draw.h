#pragma once
// Drawing helpers shared by the card, the to-do rows and the menu. All coordinates are
// image pixels. Shapes replace the pixels they cover; text blends by its coverage.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace pindrel {

// The ink box of `text` in `font`, relative to the drawing origin, measured from the
// drawn pixels (the only exact source).
QRectF ink_box(const QString& text, const QFont& font);

void txt_center(QPainter& d, double cx, double cy, const QString& text, const QFont& font,
                const QColor& fill);
void txt_left(QPainter& d, double x, double cy, const QString& text, const QFont& font,
              const QColor& fill);
// Check mark: (x, cy + 3s) -> (x + 3.5s, cy + 6.5s) -> (x + 9s, cy - 4s), round middle join.
void _draw_check(QPainter& d, double x, double cy, double s, const QColor& colour);

// `img` with a blurred ellipse of `colour` (with alpha) composited over it.
QImage soft_glow(const QImage& img, const QRectF& box, const QColor& colour, double radius);

// A painter set up for the drawing rules: no anti-aliasing, shapes replace pixels.
void begin_replace_painter(QPainter& d, QImage& img);

} // namespace pindrel
