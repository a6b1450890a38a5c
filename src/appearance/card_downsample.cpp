#include "appearance/card_downsample.h"

#include "appearance/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace pindrel {

// The band ends on a row where the sampling grid of the band and of the whole card
// coincide and reaches far enough beyond the changed output rows that none of them sees
// the band's edge, so the taps, weights and sums are the very same as in a whole
// downsample. That needs a scale whose multiples are exact in floating point.
std::optional<HeaderBand> header_band(int H, int th, int last) {
    if (th <= 0 || (2 * H) % th != 0)
        return std::nullopt;
    const double scale = double(H) / th;
    const double support = 3 * std::max(1.0, scale); // Lanczos-3, widened when shrinking
    const int period = th / std::gcd(H, th);         // output rows per exact grid step
    const int margin = int(std::ceil((support + 2) / scale)) + 1;

    const int j1 = std::min(th - 1, int(std::ceil((last + 1 + support) / scale - 0.5)));
    int c1 = j1 + 1 + margin;
    if (c1 >= th)
        return std::nullopt;
    c1 = ((c1 + period - 1) / period) * period;
    if (c1 >= th)
        return std::nullopt;
    return HeaderBand{int(std::lround(c1 * scale)), c1, j1 + 1};
}

QImage shrink_header(const QImage& prev, const QImage& top, int tw, const HeaderBand& band) {
    const QImage small = lanczos_resize(top, tw, band.out_rows);
    QImage out = prev.copy();
    const std::size_t bytes = std::size_t(tw) * 4;
    for (int j = 0; j < band.changed_rows; ++j)
        std::memcpy(out.scanLine(j), small.constScanLine(j), bytes);
    return out;
}

} // namespace pindrel
