#include "appearance/card_downsample.h"

#include "appearance/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>
#include <numeric>

namespace pindrel {

namespace {

struct Last {
    qint64 background = 0;
    QSize full;
    CardFace face;
    QImage small;
};

// One entry per note hovered in turn; all renders run on the one GUI thread.
constexpr std::size_t KEEP = 3;
std::list<Last>& lasts() {
    static std::list<Last> entries;
    return entries;
}

// Rows [first, last] of `full` changed since `prev`. A band of whole rows is shrunk on its
// own and copied over the previous result. The band starts on a row where the sampling
// grid of the band and of the whole image coincide and reaches far enough beyond the
// changed output rows that none of them sees the band's edges, so the taps, weights and
// sums are the very same as in a whole downsample. That needs a scale whose multiples are
// exact in floating point: a whole or half-whole ratio; other ratios return null.
QImage partial(const QImage& prev_small, const QImage& full, int tw, int th, int first, int last) {
    const int W = full.width(), H = full.height();
    if ((2 * H) % th != 0)
        return {};
    const double scale = double(H) / th;
    const double support = 3 * std::max(1.0, scale); // Lanczos-3, widened when shrinking
    const int period = th / std::gcd(H, th);         // output rows per exact grid step
    const int margin = int(std::ceil((support + 2) / scale)) + 1;

    const int j0 = std::max(0, int(std::floor((first - 1 - support) / scale - 0.5)));
    const int j1 = std::min(th - 1, int(std::ceil((last + 1 + support) / scale - 0.5)));
    int c0 = std::max(0, j0 - margin);
    c0 -= c0 % period;
    int c1 = j1 + 1 + margin;
    c1 = c1 >= th ? th : ((c1 + period - 1) / period) * period;
    if (c1 >= th)
        c1 = th;
    if (c0 == 0 && c1 == th)
        return {};
    const int y0 = int(std::lround(c0 * scale));
    const int y1 = c1 == th ? H : int(std::lround(c1 * scale));

    const QImage band = lanczos_resize(full.copy(0, y0, W, y1 - y0), tw, c1 - c0);
    QImage out = prev_small.copy();
    const std::size_t bytes = std::size_t(tw) * 4;
    for (int j = j0; j <= j1; ++j)
        std::memcpy(out.scanLine(j), band.constScanLine(j - c0), bytes);
    return out;
}

} // namespace

QImage downsample_card(const QImage& full, int tw, int th, qint64 background,
                       const CardFace& face) {
    if (background == 0)
        return lanczos_resize(full, tw, th);
    auto& entries = lasts();
    auto it = std::find_if(entries.begin(), entries.end(), [&](const Last& e) {
        return e.background == background && e.full == full.size() &&
               e.small.size() == QSize(tw, th) && e.face.look == face.look;
    });
    QImage small;
    if (it != entries.end()) {
        if (it->face.hover == face.hover)
            small = it->small;
        else
            small = partial(it->small, full, tw, th, face.hover_top, face.hover_bottom);
        entries.erase(it);
    }
    if (small.isNull())
        small = lanczos_resize(full, tw, th);
    entries.push_front({background, full.size(), face, small});
    if (entries.size() > KEEP)
        entries.pop_back();
    return small;
}

} // namespace pindrel
