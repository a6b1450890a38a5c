#pragma once
// The card's final Lanczos downsample, redone only where the card changed since the last
// render on the same background. The result is bit for bit the one of a whole downsample.
#include <QImage>

namespace pindrel {

// `full` shrunk to tw x th. With a non-zero `background` (the identity of a reused card
// background) the previous card drawn on that background is compared row by row and only
// the output rows that see a changed row are computed again.
QImage downsample_card(const QImage& full, int tw, int th, qint64 background);

} // namespace pindrel
