/*
 * Paints shapes, text and a blurred glow, deciding itself which pixels a shape covers instead of
 * leaving that to QPainter. Shapes are reduced to inclusive pixel spans row by row, which Spans
 * clips to the device and merges into rectangles; lines and polylines are built from polygons and
 * discs. Text is centred vertically on its measured ink, and large text is drawn from cached
 * images; both text caches are per thread. The glow bypasses the painter and blends into the
 * image's own pixels. Shape fills drop the colour's alpha, while text and glow honour it.
 */
#include "render/draw/draw.h"

#include "core/os/thread_cache.h"
#include "render/draw/raster.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <emmintrin.h> // SSE2, part of every x86-64 target
#include <utility>

namespace pindrel {
namespace {

// Coverage is sampled a hair right of and below each pixel centre: that turns "centre
// inside" into the top-left rule for centres that fall exactly on an edge.
constexpr double EX = 1.0 / 65536.0;
constexpr double EY = 1.0 / 49152.0;

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2. Shifting a box by whole
// pixels therefore never changes its size.
int whole(double v) {
    return int(std::floor(v + 0.5));
}

// Inclusive pixel bounds: r and b are the last column and row covered, so l == r is one pixel wide
// and l > r is empty.
struct IBox {
    int l, t, r, b;
};

IBox whole(const Box& b) {
    return {whole(b.l), whole(b.t), whole(b.r), whole(b.b)};
}

using Row = std::vector<std::pair<int, int>>; // inclusive spans, left to right

// Fills covered spans row by row with as few rectangles as it can: consecutive rows
// with the same spans become one rectangle.
class Spans {
public:
    // Only red, green and blue are taken over, so fills are opaque. Shapes made of overlapping
    // parts, such as a line with its round caps, thus show no darker seams.
    Spans(QPainter& d, const QColor& colour)
        : _d(d), _colour(colour.red(), colour.green(), colour.blue()) {
        const QPaintDevice* dev = d.device();
        // With no device to ask, the bounds are made huge, yet small enough that adding 1 to a
        // coordinate does not overflow.
        _w = dev ? dev->width() : INT_MAX / 2;
        _h = dev ? dev->height() : INT_MAX / 2;
    }
    // The last run is still pending when a shape's row loop ends and is painted only here, so the
    // painter must still be active when this object goes out of scope.
    ~Spans() { flush(); }
    // A copy would hold the same pending run and paint it a second time.
    Spans(const Spans&) = delete;
    Spans& operator=(const Spans&) = delete;

    // The rows worth visiting, clipped to the device.
    int first_row(int t) const { return std::max(t, 0); }
    // Inclusive, for loops with <=. A shape wholly above or below the device gets a first row
    // greater than its last one, and the loop does not run.
    int last_row(int b) const { return std::min(b, _h - 1); }

    // The spans of row y; rows come in increasing order.
    void add(int y, const Row& spans) {
        // Clipping comes before the comparison with the pending run, so rows that differ only
        // outside the device still merge.
        _clip.clear();
        for (auto [x0, x1] : spans) {
            x0 = std::max(x0, 0);
            x1 = std::min(x1, _w - 1);
            if (x0 <= x1)
                _clip.emplace_back(x0, x1);
        }
        // A row extends the pending run only if it follows directly and has equal spans: rows 3, 4
        // and 5 with the span 2..9 become one rectangle 8 wide and 3 high. An empty row ends the
        // run.
        if (!_run.empty() && y == _y1 + 1 && _clip == _run) {
            _y1 = y;
            return;
        }
        // The old run must be painted before its spans and rows are overwritten. The swap then
        // hands its buffer back to _clip, which saves an allocation per row.
        flush();
        _run.swap(_clip);
        _y0 = _y1 = y;
    }

private:
    void flush() {
        for (auto [x0, x1] : _run)
            _d.fillRect(QRect(x0, _y0, x1 - x0 + 1, _y1 - _y0 + 1), _colour);
        _run.clear();
    }

    QPainter& _d;
    QColor _colour;
    int _w, _h;
    int _y0 = 0, _y1 = 0;
    Row _run, _clip;
};

// Horizontal extent of a rounded rectangle (continuous edges l - 0.5 .. r + 0.5) at
// row y, or false when the row misses it.
bool rounded_row(const IBox& b, double rad, int y, int& x0, int& x1) {
    if (y < b.t || y > b.b || b.l > b.r)
        return false;
    // The rows at which the corner arcs have their centres. Between them dy stays 0 and the row
    // gets the full width; outside, dy is the distance to the nearer centre row. For a box 0..9
    // with radius 3 these are 2.5 and 6.5; row 0 has dy 2.5 and reach 1.66, which gives columns
    // 1..8.
    const double top = b.t - 0.5 + rad, bottom = b.b + 0.5 - rad;
    double dy = 0;
    if (y < top)
        dy = top - y;
    else if (y > bottom)
        dy = y - bottom;
    if (dy > rad)
        return false;
    const double reach = std::sqrt(std::max(0.0, rad * rad - dy * dy));
    // Rounding inwards keeps just the pixels whose centres lie within the continuous edges. With
    // radius 0 the half pixels round away and the row is exactly l..r.
    x0 = int(std::ceil(b.l - 0.5 + rad - reach));
    x1 = int(std::floor(b.r + 0.5 - rad + reach));
    return x0 <= x1;
}

double clamp_radius(const IBox& b, double radius) {
    double rad = std::max(0.0, radius);
    // A radius close to or beyond half the height snaps to half of b - t, rounded down. That can
    // also raise it: for rows 0..10 a radius of 4.5 becomes 5, and for rows 0..9 a radius of 20
    // becomes 4. The width test below can only lower the result.
    if (2 * rad >= b.b - b.t - 1)
        rad = std::floor((b.b - b.t) / 2.0);
    if (2 * rad >= b.r - b.l - 1)
        rad = std::min(rad, std::floor((b.r - b.l) / 2.0));
    // An inverted box makes the halves negative, and a radius must not be.
    return std::max(0.0, rad);
}

// Horizontal extent of the ellipse inscribed in b at row y.
bool ellipse_row(const IBox& b, int y, int& x0, int& x1) {
    if (y < b.t || y > b.b || b.l > b.r)
        return false;
    // The half axes count the full pixels at both ends: a box 0..9 has its centre at 4.5 and half
    // axes of 5. Row 0 then has q = -0.9 and half = 2.18, which gives columns 3..6.
    const double cx = (b.l + b.r) / 2.0, cy = (b.t + b.b) / 2.0;
    const double a = (b.r - b.l + 1) / 2.0, e = (b.b - b.t + 1) / 2.0;
    const double q = (y - cy) / e;
    if (q * q > 1)
        return false;
    const double half = a * std::sqrt(1 - q * q);
    x0 = int(std::ceil(cx - half));
    x1 = int(std::floor(cx + half));
    return x0 <= x1;
}

// Spans of `outer` minus `inner` (inner may be missing on this row).
void ring_row(Row& row, bool has_outer, int o0, int o1, bool has_inner, int i0, int i1) {
    row.clear();
    if (!has_outer)
        return;
    // Without an inner span, or with one that misses the outer, the row is solid. This is how the
    // top and bottom strokes of an outline come out.
    if (!has_inner || i0 > o1 || i1 < o0) {
        row.emplace_back(o0, o1);
        return;
    }
    // Outer 0..9 with inner 2..7 leaves 0..1 and 8..9. A side on which the inner span reaches the
    // outer edge gets nothing.
    if (i0 > o0)
        row.emplace_back(o0, i0 - 1);
    if (i1 < o1)
        row.emplace_back(i1 + 1, o1);
}

void fill_disc(QPainter& d, QPointF c, double radius, const QColor& colour) {
    if (radius <= 0)
        return;
    Spans out(d, colour);
    Row row;
    // The row range may be a little too wide; rows outside the circle fail the test on q and add
    // an empty row.
    const int y0 = out.first_row(int(std::floor(c.y() - radius - EY)));
    const int y1 = out.last_row(int(std::ceil(c.y() + radius - EY)));
    for (int y = y0; y <= y1; ++y) {
        const double dy = y + EY - c.y();
        const double q = radius * radius - dy * dy;
        row.clear();
        if (q > 0) {
            const double s = std::sqrt(q);
            // Floor plus 1 and ceil minus 1 pick the integers strictly inside the circle. With the
            // centre at 5 and s = 2 the span is 3..6: the sampling offset lets the left edge's
            // centre in and keeps the right edge's out.
            const int x0 = int(std::floor(c.x() - s - EX)) + 1;
            const int x1 = int(std::ceil(c.x() + s - EX)) - 1;
            if (x0 <= x1)
                row.emplace_back(x0, x1);
        }
        out.add(y, row);
    }
}

} // namespace

void fill_rect(QPainter& d, const Box& box, const QColor& colour) {
    const IBox b = whole(box);
    // The right and bottom edges are inclusive, so equal edges still fill one pixel; only an
    // inverted box draws nothing.
    if (b.l > b.r || b.t > b.b)
        return;
    Spans out(d, colour);
    const Row row{{b.l, b.r}};
    for (int y = out.first_row(b.t); y <= out.last_row(b.b); ++y)
        out.add(y, row);
}

void outline_rect(QPainter& d, const Box& box, const QColor& colour, int width) {
    // With radius 0 the inner radius is 0 as well, so both contours have square corners.
    outline_rounded_rect(d, box, 0, colour, width);
}

void fill_rounded_rect(QPainter& d, const Box& box, double radius, const QColor& colour) {
    const IBox b = whole(box);
    const double rad = clamp_radius(b, radius);
    Spans out(d, colour);
    Row row;
    for (int y = out.first_row(b.t); y <= out.last_row(b.b); ++y) {
        int x0, x1;
        row.clear();
        if (rounded_row(b, rad, y, x0, x1))
            row.emplace_back(x0, x1);
        out.add(y, row);
    }
}

bool rounded_rect_span(const Box& box, double radius, int y, int& x0, int& x1) {
    // Uses the same rounding and clamping as fill_rounded_rect, so the span is what that paints on
    // this row before clipping to the device. x0 and x1 are meaningful only when the result is
    // true.
    const IBox b = whole(box);
    return rounded_row(b, clamp_radius(b, radius), y, x0, x1);
}

void outline_rounded_rect(QPainter& d, const Box& box, double radius, const QColor& colour,
                          int width) {
    if (width <= 0)
        return;
    const IBox b = whole(box);
    const double rad = clamp_radius(b, radius);
    // The stroke lies wholly inside the box. Once the width uses up the box the inner one is
    // inverted, its rows are missed and the shape fills solid: a box 0..9 with width 5 has the
    // inner columns 5..4.
    const IBox in{b.l + width, b.t + width, b.r - width, b.b - width};
    // Taking the width off the radius keeps both arcs on the same centre, so the stroke is equally
    // thick round the corner. When the width exceeds the radius, the inner corners are square.
    const double in_rad = std::max(0.0, rad - width);
    Spans out(d, colour);
    Row row;
    for (int y = out.first_row(b.t); y <= out.last_row(b.b); ++y) {
        int o0 = 0, o1 = 0, i0 = 0, i1 = 0;
        const bool has_outer = rounded_row(b, rad, y, o0, o1);
        const bool has_inner = rounded_row(in, in_rad, y, i0, i1);
        ring_row(row, has_outer, o0, o1, has_inner, i0, i1);
        out.add(y, row);
    }
}

void fill_ellipse(QPainter& d, const Box& box, const QColor& colour) {
    const IBox b = whole(box);
    Spans out(d, colour);
    Row row;
    for (int y = out.first_row(b.t); y <= out.last_row(b.b); ++y) {
        int x0, x1;
        row.clear();
        if (ellipse_row(b, y, x0, x1))
            row.emplace_back(x0, x1);
        out.add(y, row);
    }
}

void outline_ellipse(QPainter& d, const Box& box, const QColor& colour, int width) {
    if (width <= 0)
        return;
    const IBox b = whole(box);
    // Same centre, with both half axes shorter by the width. The stroke is thus exactly that wide
    // where it crosses the axes, and lies inside the box.
    const IBox in{b.l + width, b.t + width, b.r - width, b.b - width};
    Spans out(d, colour);
    Row row;
    for (int y = out.first_row(b.t); y <= out.last_row(b.b); ++y) {
        int o0 = 0, o1 = 0, i0 = 0, i1 = 0;
        const bool has_outer = ellipse_row(b, y, o0, o1);
        const bool has_inner = ellipse_row(in, y, i0, i1);
        ring_row(row, has_outer, o0, o1, has_inner, i0, i1);
        out.add(y, row);
    }
}

void fill_polygon(QPainter& d, const std::vector<QPointF>& points, const QColor& colour) {
    // Fewer than three points enclose no area. The outline closes itself from the last point to
    // the first, so callers need not repeat a point.
    if (points.size() < 3)
        return;
    double ymin = points[0].y(), ymax = ymin;
    for (const QPointF& p : points) {
        ymin = std::min(ymin, p.y());
        ymax = std::max(ymax, p.y());
    }
    Spans out(d, colour);
    Row row;
    std::vector<std::pair<double, int>> cross; // x, winding step
    // One spare row on each side allows for the sampling offset; a row with no crossings stays
    // empty.
    const int y0 = out.first_row(int(std::floor(ymin)) - 1);
    const int y1 = out.last_row(int(std::ceil(ymax)) + 1);
    for (int y = y0; y <= y1; ++y) {
        const double ys = y + EY;
        cross.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const QPointF& p = points[i];
            const QPointF& q = points[(i + 1) % points.size()];
            // A horizontal edge has no single crossing and would divide by zero below; the edges
            // that meet it bound the area.
            if (p.y() == q.y())
                continue;
            const bool down = p.y() < q.y();
            const double lo = down ? p.y() : q.y(), hi = down ? q.y() : p.y();
            // Half open at the lower end, so where the outline passes straight on through a
            // vertex, only one of its two edges counts there. Counting both would upset the
            // winding sum.
            if (ys < lo || ys >= hi)
                continue;
            const double x = p.x() + (ys - p.y()) * (q.x() - p.x()) / (q.y() - p.y());
            cross.emplace_back(x, down ? 1 : -1);
        }
        // The spans below are read between neighbouring crossings, and row needs them from left to
        // right.
        std::sort(cross.begin(), cross.end());
        row.clear();
        int wind = 0;
        for (size_t i = 0; i + 1 < cross.size(); ++i) {
            // The winding number between crossing i and the next. Everything but 0 is filled, so
            // parts that overlap in the same direction (1, 2, 1, 0) stay solid instead of leaving
            // a hole.
            wind += cross[i].second;
            if (wind == 0)
                continue;
            // A centre exactly on the left crossing counts and one on the right does not:
            // crossings at 2 and 5 give 2..4. A neighbour that starts at 5 then takes pixel 5,
            // with neither gap nor overlap.
            const int x0 = int(std::ceil(cross[i].first - EX));
            const int x1 = int(std::ceil(cross[i + 1].first - EX)) - 1;
            if (x0 > x1)
                continue;
            // Touching or overlapping spans are joined, so a row with the same coverage has the
            // same spans and Spans can merge it with the one above.
            if (!row.empty() && row.back().second + 1 >= x0)
                row.back().second = std::max(row.back().second, x1);
            else
                row.emplace_back(x0, x1);
        }
        out.add(y, row);
    }
}

void line(QPainter& d, QPointF p0, QPointF p1, const QColor& colour, double width, Cap cap) {
    if (width <= 0)
        return;
    const double half = width / 2;
    const QPointF v = p1 - p0;
    const double len = std::hypot(v.x(), v.y());
    // Without length there is no direction to build a quad from, and dividing by len would fail. A
    // round cap leaves a dot, a square cap an upright square, and a flat one nothing.
    if (len == 0) {
        if (cap == Cap::round)
            fill_disc(d, p0, half, colour);
        else if (cap == Cap::square)
            fill_polygon(d,
                         {p0 + QPointF(-half, -half), p0 + QPointF(half, -half),
                          p0 + QPointF(half, half), p0 + QPointF(-half, half)},
                         colour);
        return;
    }
    const QPointF dir = v / len;
    // The normal, half the width long. A line from (0, 0) to (10, 0) of width 4 becomes a quad
    // from y = -2 to 2; a square cap also stretches it to x = -2..12.
    const QPointF n(-dir.y() * half, dir.x() * half);
    QPointF a = p0, b = p1;
    if (cap == Cap::square) {
        a -= dir * half;
        b += dir * half;
    }
    fill_polygon(d, {a + n, b + n, b - n, a - n}, colour);
    if (cap == Cap::round) {
        fill_disc(d, p0, half, colour);
        fill_disc(d, p1, half, colour);
    }
}

void polyline(QPainter& d, const std::vector<QPointF>& points, const QColor& colour, double width,
              Cap cap) {
    if (points.empty() || width <= 0)
        return;
    // Goes through the zero-length case of line, so the cap alone decides what a single point
    // shows.
    if (points.size() == 1) {
        line(d, points[0], points[0], colour, width, cap);
        return;
    }
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        // Segments of a longer polyline end flat, since discs cover the joints and the free ends
        // are handled last. With two points there is just one segment, which takes the cap itself.
        Cap c = Cap::flat;
        if (points.size() == 2)
            c = cap;
        line(d, points[i], points[i + 1], colour, width, c);
    }
    // Two flat ends that meet at an angle leave a wedge open on the outer side; the disc fills it.
    for (size_t i = 1; i + 1 < points.size(); ++i)
        fill_disc(d, points[i], width / 2, colour);
    if (points.size() > 2 && cap != Cap::flat) {
        // The free ends: extend or round them as a one-pixel-long line of that cap would.
        const QPointF s = points[1] - points[0];
        // Points inwards from the last point, as s does from the first, so subtracting either one
        // moves outwards.
        const QPointF e = points[points.size() - 2] - points.back();
        const double sl = std::hypot(s.x(), s.y()), el = std::hypot(e.x(), e.y());
        if (cap == Cap::round) {
            fill_disc(d, points.front(), width / 2, colour);
            fill_disc(d, points.back(), width / 2, colour);
        } else {
            // An end segment of zero length has no direction to extend in, so that end stays
            // without its square cap.
            if (sl > 0)
                line(d, points[0] - s / sl * (width / 2), points[0], colour, width, Cap::flat);
            if (el > 0)
                line(d, points.back() - e / el * (width / 2), points.back(), colour, width,
                     Cap::flat);
        }
    }
}

// ---- text ----------------------------------------------------------------------------

namespace {

QString font_key(const QFont& font) {
    return font.key();
}

// Draws the text once and scans for the pixels it touched, since font metrics describe the line
// rather than the visible glyphs. The result is relative to the drawing origin on the baseline, so
// top is usually negative.
QRect measure_ink(const QString& text, const QFont& font) {
    const QFontMetricsF fm(font);
    const QRectF bound = fm.boundingRect(text);
    // Spare room on all sides, because glyphs may paint beyond the bounds the metrics report; ink
    // cut off here would give too small a box.
    const double pad = std::max(4.0, fm.height());
    const int w = int(std::ceil(std::max(bound.right(), fm.horizontalAdvance(text)) -
                                std::min(0.0, bound.left()) + 2 * pad));
    const int h =
        int(std::ceil(fm.height() + std::max(0.0, bound.height() - fm.height()) + 2 * pad));
    const int ox = int(std::ceil(pad - std::min(0.0, bound.left())));
    const int oy = int(std::ceil(pad + std::max(fm.ascent(), -bound.top())));
    QImage scratch(std::max(1, w), std::max(1, h + oy), QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read.
        QPainter p(&scratch);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setFont(font);
        p.setPen(QColor(0, 0, 0));
        p.drawText(QPointF(ox, oy), text);
    }
    // Inverted extremes, so that the first inked pixel sets all four. If there is none, as for
    // blank text, l stays above r and the box is empty.
    int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
    for (int y = 0; y < scratch.height(); ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(scratch.constScanLine(y));
        for (int x = 0; x < scratch.width(); ++x)
            if (row[x] >> 24) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    }
    if (l > r)
        return {};
    // The bounds are inclusive, hence the + 1. With the origin at column 10 and ink in columns 12
    // to 19, the box starts at 2 and is 8 wide.
    return QRect(l - ox, t - oy, r - l + 1, b - t + 1);
}

void draw_text_direct(QPainter& d, QPointF at, const QString& text, const QFont& font,
                      const QColor& fill) {
    d.save();
    // The painter may come in Source mode, as begin_replace_painter leaves it, but glyph edges
    // have to be blended by coverage. Save and restore keep this from the caller.
    d.setCompositionMode(QPainter::CompositionMode_SourceOver);
    d.setRenderHint(QPainter::TextAntialiasing, true);
    d.setFont(font);
    d.setPen(fill);
    d.drawText(at, text);
    d.restore();
}

// WORKAROUND: QPainter's raster engine caches no glyphs above 64 pixels and then fills
// every glyph's outline anew, 30 to 100 times slower. Texts that large are rendered once
// into a coloured image at the drawing position's sub-pixel phase and laid over the
// target by source-over, which is the same blend by coverage.
constexpr int GLYPH_CACHE_LIMIT = 64;
constexpr int PHASES = 16; // sub-pixel steps of a cached text's position

struct TextImage {
    QImage img;   // premultiplied colour times coverage
    QPoint shift; // from the integer part of the drawing origin to the image's corner
};

// The reference points into the cache and holds only until the next call on this thread, which may
// insert or clear. fx and fy must lie in 0..PHASES - 1.
const TextImage& cached_text(const QString& text, const QFont& font, const QColor& fill, int fx,
                             int fy) {
    // Per thread: a card may be drawn ahead on a worker while the GUI thread draws.
    struct TextImages {
        QHash<QString, TextImage> images;
        qsizetype bytes = 0;
    };
    thread_local TextImages* mine = nullptr;
    TextImages& cached = platform::thread_cache(mine);
    QHash<QString, TextImage>& cache = cached.images;
    qsizetype& bytes = cached.bytes;
    constexpr qsizetype MAX_BYTES = 32 << 20; // dropped whole beyond this, then refilled
    // Colour and phase belong to the key because both are baked into the pixels. The zero
    // characters keep the parts from running together, and fx * PHASES + fy is unique per pair: 3
    // and 5 give 53.
    const QString key = font.key() + QChar(0) + text + QChar(0) + QString::number(fill.rgba()) +
                        QChar(0) + QString::number(fx * PHASES + fy);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const QRectF ink = ink_box(text, font);
    const int pad = 4;
    // The image takes in the origin as well as the ink, and the pad leaves room for the sub-pixel
    // shift of less than one pixel. Ink from -3 to 200 gives left = -7 and a width of 211.
    const int left = int(std::floor(std::min(0.0, ink.left()))) - pad;
    const int top = int(std::floor(ink.top())) - pad;
    const int w = int(std::ceil(std::max(ink.right(), 1.0))) - left + pad;
    const int h = int(std::ceil(ink.bottom())) - top + pad;
    TextImage t;
    t.img = QImage(std::max(1, w), std::max(1, h), QImage::Format_ARGB32_Premultiplied);
    t.img.fill(Qt::transparent);
    t.shift = QPoint(left, top);
    {
        QPainter p(&t.img);
        draw_text_direct(p, QPointF(-left + double(fx) / PHASES, -top + double(fy) / PHASES), text,
                         font, fill);
    }
    // Tested before inserting, so an image larger than the whole limit is still stored and
    // returned; the next new text then clears it.
    if (bytes + t.img.sizeInBytes() > MAX_BYTES) {
        cache.clear();
        bytes = 0;
    }
    bytes += t.img.sizeInBytes();
    return *cache.insert(key, t);
}

// The text at its drawing origin, blended by coverage whatever the painter's mode.
void draw_text_at(QPainter& d, double x, double y, const QString& text, const QFont& font,
                  const QColor& fill) {
    // A font set by point size reports a pixel size of -1; QFontInfo then tells the size really
    // used.
    const int px = font.pixelSize() > 0 ? font.pixelSize() : int(QFontInfo(font).pixelSize());
    if (px <= GLYPH_CACHE_LIMIT) {
        draw_text_direct(d, QPointF(x, y), text, font, fill);
        return;
    }
    // Floor, not truncation, keeps the remainder in 0..1 for negative positions too: -0.25 becomes
    // -1 and phase 12.
    const double ix = std::floor(x), iy = std::floor(y);
    // Rounding can reach a full pixel: 10.98 gives phase 16, which the next lines turn into column
    // 11 and phase 0.
    int fx = int(std::lround((x - ix) * PHASES)), fy = int(std::lround((y - iy) * PHASES));
    const int cx = int(ix) + fx / PHASES, cy = int(iy) + fy / PHASES; // a phase of 1 carries
    fx %= PHASES;
    fy %= PHASES;
    const TextImage& t = cached_text(text, font, fill, fx, fy);
    d.save();
    d.setCompositionMode(QPainter::CompositionMode_SourceOver);
    d.drawImage(QPoint(cx + t.shift.x(), cy + t.shift.y()), t.img);
    d.restore();
}

} // namespace

QRectF ink_box(const QString& text, const QFont& font) {
    thread_local QHash<QString, QRect>* mine = nullptr; // per thread, as the text images
    QHash<QString, QRect>& cache = platform::thread_cache(mine);
    // Texts repeat on every render (labels, the date line); the cache is dropped whole
    // now and then so that a long run of changing texts cannot grow it without bound.
    constexpr int MAX_ENTRIES = 4096;
    // Colour and position stay out of the key, because the box is relative to the origin and the
    // same for both.
    const QString key = font_key(font) + QChar(0) + text;
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return QRectF(*it);
    if (cache.size() >= MAX_ENTRIES)
        cache.clear();
    const QRect box = measure_ink(text, font);
    cache.insert(key, box);
    return QRectF(box);
}

void txt_center(QPainter& d, double cx, double cy, const QString& text, const QFont& font,
                const QColor& fill) {
    // Solves for the origin that puts the middle of the ink on (cx, cy): ink with left 2 and width
    // 10 centred on 50 is drawn from 43 and covers 45 to 55.
    const QRectF ink = ink_box(text, font);
    draw_text_at(d, cx - ink.width() / 2 - ink.left(), cy - ink.height() / 2 - ink.top(), text,
                 font, fill);
}

void txt_left(QPainter& d, double x, double cy, const QString& text, const QFont& font,
              const QColor& fill) {
    // Only the height is centred on the ink. x is the drawing origin, so the first glyph keeps its
    // own side bearing.
    const QRectF ink = ink_box(text, font);
    draw_text_at(d, x, cy - ink.height() / 2 - ink.top(), text, font, fill);
}

void _draw_check(QPainter& d, double x, double cy, double s, const QColor& colour) {
    // A whole number of pixels, at least 1: s = 1.4 gives 2 and s = 0.4 gives 1.
    const double width = std::max(1.0, std::trunc(2 * s));
    polyline(d,
             {QPointF(x, cy + 3 * s), QPointF(x + 3.5 * s, cy + 6.5 * s),
              QPointF(x + 9 * s, cy - 4 * s)},
             colour, width, Cap::flat);
}

// ---- glow ----------------------------------------------------------------------------

QImage soft_glow(QImage img, const Box& box, const QColor& colour, double radius) {
    // The blend below works on premultiplied 32-bit pixels. Moving the image keeps it unshared if
    // the caller gave up its own handle.
    QImage out = img.format() == QImage::Format_ARGB32_Premultiplied
                     ? std::move(img)
                     : img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (out.isNull() || colour.alpha() == 0)
        return out;
    out.detach(); // a copy only while the caller still holds the image
    const int W = out.width(), H = out.height();
    const IBox b = whole(box);
    // The layer beyond the image is transparent black: the blur sees zero there.
    std::vector<std::pair<int, int>> spans;
    // Only rows inside the image are collected; top tells the mask which row the first span
    // belongs to.
    const int top = std::max(b.t, 0), bottom = std::min(b.b, H - 1);
    for (int y = top; y <= bottom; ++y) {
        // A missed row is stored as the empty span 1..0 rather than left out, since spans are
        // matched to rows by position. The reset is needed because ellipse_row may write its
        // outputs and still return false.
        int e0 = 1, e1 = 0;
        if (!ellipse_row(b, y, e0, e1))
            e0 = 1, e1 = 0;
        spans.emplace_back(e0, e1);
    }
    const BlurredSpans mask(W, H, top, std::move(spans), radius);
    const QRect reach = mask.reach();
    if (reach.isEmpty())
        return out;

    // The blurred straight layer is rgb = colour * m, alpha = a * m, m the blurred mask.
    // "Over" in premultiplied terms: out = dst + sa * (src - dst), sa = a * m, where src
    // is (colour * m, 255) per channel.
    const float ca = colour.alpha() / 255.0f;
    const float skip = 0.5f / 255.0f; // below this every channel rounds back to dst
    const __m128 vca = _mm_set1_ps(ca), vskip = _mm_set1_ps(skip);
    const __m128 cr = _mm_set1_ps(colour.red()), cg = _mm_set1_ps(colour.green()),
                 cb = _mm_set1_ps(colour.blue()), full = _mm_set1_ps(255.0f);
    const __m128 one = _mm_set1_ps(1.0f), none = _mm_setzero_ps();
    const __m128i byte = _mm_set1_epi32(0xff);
    // Four pixels at a time, channel by channel.
    auto blend4 = [&](uint32_t* px, __m128 m) {
        // Float error in the blur could take m slightly out of 0..1, and sa with it.
        m = _mm_min_ps(_mm_max_ps(m, none), one);
        const __m128 sa = _mm_mul_ps(vca, m);
        // Returns only if all four pixels are below the threshold; otherwise the whole group is
        // blended.
        if (_mm_movemask_ps(_mm_cmpge_ps(sa, vskip)) == 0)
            return;
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(px));
        const __m128 db = _mm_cvtepi32_ps(_mm_and_si128(v, byte));
        const __m128 dg = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 8), byte));
        const __m128 dr = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(v, 16), byte));
        const __m128 da = _mm_cvtepi32_ps(_mm_srli_epi32(v, 24));
        auto over = [&](__m128 d, __m128 src) {
            return _mm_add_ps(d, _mm_mul_ps(sa, _mm_sub_ps(src, d)));
        };
        // Blending towards 255 by sa gives the new alpha. On an empty pixel with red 200, colour
        // alpha 128 and m = 0.5, sa is 0.251, so alpha becomes 64 and red 100 * 0.251, rounded to
        // 25.
        const __m128 oa = over(da, full);
        const __m128i a = _mm_cvtps_epi32(oa);
        // Capped by the new alpha, as a premultiplied channel may not exceed it. Capping before
        // the conversion is enough, because rounding keeps the order.
        const __m128i r = _mm_cvtps_epi32(_mm_min_ps(over(dr, _mm_mul_ps(cr, m)), oa));
        const __m128i g = _mm_cvtps_epi32(_mm_min_ps(over(dg, _mm_mul_ps(cg, m)), oa));
        const __m128i b = _mm_cvtps_epi32(_mm_min_ps(over(db, _mm_mul_ps(cb, m)), oa));
        const __m128i o = _mm_or_si128(_mm_or_si128(b, _mm_slli_epi32(g, 8)),
                                       _mm_or_si128(_mm_slli_epi32(r, 16), _mm_slli_epi32(a, 24)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(px), o);
    };
    std::vector<float> m(reach.width() + 4, 0.0f);
    uint32_t tail[4];
    for (int y = reach.top(); y <= reach.bottom(); ++y) {
        mask.row(y, reach.left(), reach.right(), m.data());
        uint32_t* row = reinterpret_cast<uint32_t*>(out.scanLine(y)) + reach.left();
        int i = 0;
        for (; i + 4 <= reach.width(); i += 4)
            blend4(row + i, _mm_loadu_ps(m.data() + i));
        if (i < reach.width()) { // the last few pixels through a small buffer
            // A width of 10 leaves i = 8 and n = 2. The unused lanes have a mask of 0 and only n
            // pixels are copied back, so nothing right of the reach is touched.
            const int n = reach.width() - i;
            std::memcpy(tail, row + i, size_t(n) * 4);
            float mt[4] = {0, 0, 0, 0};
            std::memcpy(mt, m.data() + i, size_t(n) * 4);
            blend4(tail, _mm_loadu_ps(mt));
            std::memcpy(row + i, tail, size_t(n) * 4);
        }
    }
    return out;
}

QImage soft_glow(QImage img, const QRectF& box, const QColor& colour, double radius) {
    // right() and bottom() become the last column and row of the box, which is inclusive: a
    // rectangle at 0 of width 10 glows from column 0 to 10.
    return soft_glow(std::move(img), Box{box.left(), box.top(), box.right(), box.bottom()}, colour,
                     radius);
}

void begin_replace_painter(QPainter& d, QImage& img) {
    // The painter must not be active yet, and img has to outlive its use. In Source mode a fill
    // replaces the pixels, alpha included; the text functions switch to source-over for
    // themselves.
    d.begin(&img);
    d.setCompositionMode(QPainter::CompositionMode_Source);
    d.setRenderHint(QPainter::Antialiasing, false);
    d.setRenderHint(QPainter::TextAntialiasing, true);
}

} // namespace pindrel
