#include "render/draw/colour_key.h"

#include "core/look/catalog.h"
#include "render/draw/qt_colour.h"

#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cstddef>
#include <emmintrin.h> // SSE2, part of every x86-64 target
#include <optional>
#include <vector>

namespace pindrel {

QColor key_colour() {
    return qcolor(TRANSPARENT);
}

namespace {

// The key as an opaque 32-bit pixel, as the painter leaves it in an RGB32 image.
constexpr QRgb KEY =
    0xff000000u | (QRgb(TRANSPARENT.r) << 16) | (QRgb(TRANSPARENT.g) << 8) | QRgb(TRANSPARENT.b);

// The runs of pixels that are not the key, row by row: row y holds the pairs
// xs[begin[y]] .. xs[end[y]], each a first pixel and one past the last.
struct Runs {
    std::vector<int> xs;
    std::vector<int> begin, end;
};

// Where the stretch from `x` of pixels that are not the key and have all bits of `need`
// set ends: with the alpha bits, opaque pixels other than the key. Eight at a time, as the
// middle of a card's rows is one such stretch.
int stretch_end(const QRgb* row, int x, int w, QRgb need) {
    const __m128i bits = _mm_set1_epi32(int(need));
    const __m128i key = _mm_set1_epi32(int(KEY));
    for (; x + 8 <= w; x += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 4));
        const __m128i has = _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(a, bits), bits),
                                          _mm_cmpeq_epi32(_mm_and_si128(b, bits), bits));
        const __m128i keyed = _mm_or_si128(_mm_cmpeq_epi32(a, key), _mm_cmpeq_epi32(b, key));
        if (_mm_movemask_epi8(_mm_andnot_si128(keyed, has)) != 0xffff)
            break;
    }
    while (x < w && (row[x] & need) == need && row[x] != KEY)
        ++x;
    return x;
}

// Appends the runs of the row that are not the key. The stretches `stretch_end` finds with
// `need` and the pixels `sure_key` finds are passed quickly; `solid` decides each other
// pixel, seen once and from left to right.
template <class SureKey, class Solid>
void row_runs(const QRgb* row, int w, std::vector<int>& xs, QRgb need, SureKey sure_key,
              Solid&& solid) {
    int x = 0;
    while (true) {
        while (x < w && (sure_key(row[x]) || !solid(row[x])))
            ++x;
        if (x >= w)
            return;
        const int first = x++;
        while (true) {
            x = stretch_end(row, x, w, need);
            if (x < w && !sure_key(row[x]) && solid(row[x]))
                ++x;
            else
                break;
        }
        xs.push_back(first);
        xs.push_back(x);
        ++x; // the key pixel that ended the run, already decided
    }
}

// Runs of an opaque 32-bit image: every pixel but the exact key.
Runs key_runs(const QImage& shown) {
    Runs r;
    const int h = shown.height();
    r.begin.resize(size_t(h));
    r.end.resize(size_t(h));
    for (int y = 0; y < h; ++y) {
        r.begin[size_t(y)] = int(r.xs.size());
        row_runs(
            reinterpret_cast<const QRgb*>(shown.constScanLine(y)), shown.width(), r.xs, 0,
            [](QRgb p) { return p == KEY; }, [](QRgb p) { return p != KEY; });
        r.end[size_t(y)] = int(r.xs.size());
    }
    return r;
}

// What a premultiplied pixel becomes over the key, where that is sure without the
// painter's rounding: an opaque pixel stays itself, an empty one leaves the key, and a
// part-covered one is lighter than the key in a channel it already exceeds it in.
enum class Over { key, solid, doubt, invalid };

inline Over over_key(QRgb p) {
    const QRgb a = p >> 24;
    if (a == 255)
        return p == KEY ? Over::key : Over::solid;
    if (p == 0)
        return Over::key;
    const QRgb r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
    // Not premultiplied: the painter's vector code blends such pixels by their neighbours.
    if (r > a || g > a || b > a)
        return Over::invalid;
    if (r > TRANSPARENT.r || g > TRANSPARENT.g || b > TRANSPARENT.b)
        return Over::solid;
    return Over::doubt;
}

// `card` laid over the key by the painter, in full.
QImage compose_over_key(const QImage& card) {
    QImage out(card.size(), QImage::Format_RGB32);
    out.setDevicePixelRatio(card.devicePixelRatio());
    out.fill(key_colour());
    QPainter p(&out);
    p.drawImage(QPointF(0, 0), card);
    return out;
}

// Which of the `pixels` the painter leaves not the key, laid over it as the card is.
std::vector<bool> solid_over_key(const std::vector<QRgb>& pixels) {
    constexpr int WIDTH = 256;
    const int n = int(pixels.size());
    QImage strip(std::min(n, WIDTH), (n + WIDTH - 1) / WIDTH, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    for (int i = 0; i < n; ++i)
        reinterpret_cast<QRgb*>(strip.scanLine(i / WIDTH))[i % WIDTH] = pixels[size_t(i)];
    const QImage shown = compose_over_key(strip);
    std::vector<bool> solid(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        solid[size_t(i)] =
            reinterpret_cast<const QRgb*>(shown.constScanLine(i / WIDTH))[i % WIDTH] != KEY;
    return solid;
}

// Runs of a premultiplied card over the key, read from the card itself. Only the pixels
// too dark to be sure of go through the painter, in one strip; rows that hold any are
// read again with its answers. None where a pixel is not premultiplied.
std::optional<Runs> card_runs(const QImage& card) {
    constexpr QRgb OPAQUE = 0xff000000u;
    const auto empty = [](QRgb p) { return p == 0; };
    Runs r;
    const int w = card.width(), h = card.height();
    r.begin.resize(size_t(h));
    r.end.resize(size_t(h));
    std::vector<QRgb> doubts;
    std::vector<int> doubt_rows;
    bool invalid = false;
    for (int y = 0; y < h && !invalid; ++y) {
        const size_t before = doubts.size();
        r.begin[size_t(y)] = int(r.xs.size());
        row_runs(reinterpret_cast<const QRgb*>(card.constScanLine(y)), w, r.xs, OPAQUE, empty,
                 [&](QRgb p) {
                     switch (over_key(p)) {
                     case Over::key:
                         return false;
                     case Over::solid:
                         return true;
                     case Over::doubt:
                         doubts.push_back(p);
                         return false;
                     case Over::invalid:
                         invalid = true;
                         return false;
                     }
                     return false;
                 });
        if (doubts.size() != before) {
            r.xs.resize(size_t(r.begin[size_t(y)]));
            doubt_rows.push_back(y);
        }
        r.end[size_t(y)] = int(r.xs.size());
    }
    if (invalid)
        return std::nullopt;
    if (doubt_rows.empty())
        return r;
    const std::vector<bool> solid = solid_over_key(doubts);
    size_t next = 0;
    for (const int y : doubt_rows) {
        r.begin[size_t(y)] = int(r.xs.size());
        row_runs(reinterpret_cast<const QRgb*>(card.constScanLine(y)), w, r.xs, OPAQUE, empty,
                 [&](QRgb p) {
                     const Over o = over_key(p);
                     return o == Over::doubt ? bool(solid[next++]) : o == Over::solid;
                 });
        r.end[size_t(y)] = int(r.xs.size());
    }
    return r;
}

// The region as Qt makes it of a mask, whose rectangles it keeps as they came:
// each run one row high, added in rows from the top and left to right within a row. A
// row's lone run joins the lone run above it of the same columns; bands of several runs
// stay apart unless a union that cannot just append brings them together.
QRegion region_of(const Runs& r) {
    QRegion region;
    const int h = int(r.begin.size());
    for (int y = 0; y < h; ++y)
        for (int i = r.begin[size_t(y)]; i < r.end[size_t(y)]; i += 2)
            region += QRect(r.xs[size_t(i)], y, r.xs[size_t(i) + 1] - r.xs[size_t(i)], 1);
    return region;
}

} // namespace

QRegion opaque_region(const QImage& card, QSize size) {
    if (card.isNull())
        return QRegion();
    // Nearest pixels pick whole pixels and laying over the key goes pixel by pixel, so a
    // card scaled first shows the same pixels as one laid over the key and then scaled.
    const QImage shown = card.size() == size
                             ? card
                             : card.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    std::optional<Runs> runs;
    if (shown.format() == QImage::Format_ARGB32_Premultiplied)
        runs = card_runs(shown);
    if (!runs)
        runs = key_runs(compose_over_key(shown));
    return region_of(*runs);
}

} // namespace pindrel
