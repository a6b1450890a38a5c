#pragma once
// The card's final Lanczos downsample, redone only where the card changed since the last
// render on the same background. The result is bit for bit the one of a whole downsample.
#include <QImage>
#include <string>

namespace pindrel {

// What a card draws over its background, split so that a render can tell which rows
// can differ from the previous one on the same background.
struct CardFace {
    std::string look;  // every input of the header, switch, grip and ring but the hover
    std::string hover; // the hovered button, empty for none
    int hover_top = 0, hover_bottom = -1; // the image rows a change of `hover` reaches
};

// `full` shrunk to tw x th. With a non-zero `background` (the identity of a reused card
// background) and the same look as the previous card drawn on it, only the output rows
// that see the hover band are computed again; only the small results are kept, so a
// resting program holds no full-size card for this.
QImage downsample_card(const QImage& full, int tw, int th, qint64 background, const CardFace& face);

} // namespace pindrel
