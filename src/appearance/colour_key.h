#pragma once
// The colour key of self-drawn windows: only pixels that come out exactly TRANSPARENT
// are see-through. On X11 without a compositor the window shape does that.
#include <QColor>
#include <QImage>
#include <QRegion>

namespace pindrel {

// TRANSPARENT as a colour.
QColor key_colour();

// `card` laid over the key colour by its alpha, as the surface shows it.
QImage compose_over_key(const QImage& card);
// The region of the pixels of `shown` (same size as the window) that are not the key.
QRegion opaque_region(const QImage& shown);

} // namespace pindrel
