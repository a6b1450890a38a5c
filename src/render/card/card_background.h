#pragma once
// The card's background: gradient or tinted backdrop, texture and outlines, bottom strip.
// None of it depends on the header, the hover, the focus or the clock, so a render may
// keep its top rows to draw a new header on.
#include "render/card/card_renderer.h"

#include <QImage>
#include <optional>
#include <string>

namespace pindrel {

struct CardBackground {
    QImage image;                // W x H, opaque
    QImage tinted;               // glass: backdrop and tint alone (set when asked for)
    std::optional<Rgba> text_bg; // glass: the body's background colour
};

// Steps up to the bottom strip for a W x H card. `want_tinted` keeps the tinted backdrop.
CardBackground card_background(const CardState& st, int W, int H, bool want_tinted);

} // namespace pindrel
