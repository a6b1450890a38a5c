#pragma once
// The colour key of self-drawn windows: only pixels that come out exactly TRANSPARENT
// are see-through. On X11 without a compositor the window shape does that.
#include <QColor>
#include <QImage>
#include <QRegion>
#include <QSize>

namespace pindrel {

// TRANSPARENT as a colour.
QColor key_colour();

// The window pixels (of `size`) that are not the key where the window shows `card`, laid
// over the key colour by its alpha as the surface paints it; a card with more pixels than
// the window (a scaled screen) is first scaled to the window by nearest pixels.
QRegion opaque_region(const QImage& card, QSize size);

} // namespace pindrel
