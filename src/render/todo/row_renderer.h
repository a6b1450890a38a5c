#pragma once
// One to-do row as a pure function of a small state: a rounded box, the check mark, the
// text (shortened with "…", struck through when done) and the delete glyph on hover,
// drawn at SCALE image pixels per window pixel and scaled down.
#include "core/look/catalog.h"

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QString>
#include <string>

namespace pindrel {

inline constexpr int ROW_H = 42;  // window pixels; does not grow with the ui scale
inline constexpr int ROW_GAP = 8; // between rows

struct RowState {
    QString text;
    bool done = false;
    int w = 296; // window pixels
    bool hover = false;
    const Palette* pal = nullptr;
    Decor decor = Decor::skeuo;
    std::string font_family;
    double u = 1.0;
    int row_px = 16;
    double dpr = 1.0; // device pixel ratio of the screen; the image is w*dpr wide

    bool operator==(const RowState&) const = default;
};

// Where the parts of a row go, in image pixels of the W x H drawing.
struct RowGeometry {
    int W = 0, H = 0;
    int cx = 0, cy = 0, r = 0; // check circle
    int stroke = 0;            // circle outline, tick and strike-through width
    QPointF tick[3];
    int text_x = 0;
    int avail = 0; // room for the text
    int del_x = 0; // centre of the delete glyph
    int text_px = 0, del_px = 0;
};

RowGeometry row_geometry(const RowState& state);

// The text as shown in `avail` pixels: whole when its advance fits, else the longest
// start of it that fits followed by "…", or "…" alone when nothing else fits.
QString fit_text(const QString& text, const QFont& font, double avail);

// The row before the downsample: W x H image pixels, transparent outside the box.
QImage draw_row(const RowState& state);
// The finished row: w x ROW_H window pixels (times dpr), premultiplied ARGB.
QImage _render_row(const RowState& state);

} // namespace pindrel
