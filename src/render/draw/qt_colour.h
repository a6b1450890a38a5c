#pragma once
// Colour values as Qt's colours and back, for painters and widget palettes.
#include "core/look/colour.h"

#include <QColor>

namespace pindrel {

inline QColor qcolor(Rgba c) {
    return QColor(c.r, c.g, c.b, c.a);
}

inline Rgba rgba_of(const QColor& c) {
    return Rgba{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                static_cast<std::uint8_t>(c.blue()), static_cast<std::uint8_t>(c.alpha())};
}

} // namespace pindrel
