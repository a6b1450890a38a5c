#include "render/card/card_downsample.h"

#include "render/draw/raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace pindrel {

// The band ends on a row where the sampling grids of the band and of the whole card
// coincide: its height over its output rows is the card's ratio exactly, so the shrink's
// scale, its centres, taps and weights are the very same as in a whole downsample. It
// reaches far enough beyond the changed output rows that none of them sees its edge.
std::optional<HeaderBand> header_band(int H, int th, int last) {
    if (th <= 0)
        return std::nullopt;
    const double scale = double(H) / th;
    const double support = 3 * std::max(1.0, scale); // Lanczos-3, widened when shrinking
    const int g = std::gcd(H, th);
    const int period = th / g; // output rows per exact grid step, of H / g card rows
    const int margin = int(std::ceil((support + 2) / scale)) + 1;

    const int j1 = std::min(th - 1, int(std::ceil((last + 1 + support) / scale - 0.5)));
    const int steps = (j1 + 1 + margin + period - 1) / period;
    const int c1 = steps * period;
    if (c1 >= th)
        return std::nullopt;
    return HeaderBand{steps * (H / g), c1, j1 + 1};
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
