#pragma once
// The card's final Lanczos downsample, redone for the top rows alone when only they
// changed. The result is bit for bit the one of a whole downsample.
#include <QImage>
#include <optional>

namespace pindrel {

// For a change confined to rows [0, last] of a card H rows high shrunk to th rows: the
// card rows [0, rows) a band shrink reads, the output rows it makes and how many of those,
// from the top, are the ones that can differ.
struct HeaderBand {
    int rows = 0;
    int out_rows = 0;
    int changed_rows = 0;
};

// None when the band would be the whole card, as when the ratio of H to th needs more
// rows to repeat than the card has.
std::optional<HeaderBand> header_band(int H, int th, int last);

// `top` (the card's rows [0, band.rows), full width) shrunk to `tw` wide and laid over the
// changed rows of `prev`, the previous result on the same card below the band.
QImage shrink_header(const QImage& prev, const QImage& top, int tw, const HeaderBand& band);

} // namespace pindrel
