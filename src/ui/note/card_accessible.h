#pragma once
// What screen readers see of a card: the card surface's accessible interface has one
// child per header button and mode segment, named, with roles and states, and a press
// action that does what a click does. The pin is a two-state control, the segments a
// choice of one. The controls are pixels of the card, so the children follow the tables
// the last render published.
#include "render/card/card_renderer.h"

class QWidget;

namespace pindrel {

// One button or one mode segment of the card.
struct CardControlId {
    bool segment = false;
    Button button = Button::close;  // when not a segment
    NoteMode mode = NoteMode::note; // when a segment
    bool operator==(const CardControlId& o) const {
        return segment == o.segment && (segment ? mode == o.mode : button == o.button);
    }
    // Buttons first in their order, then the segments.
    int order() const { return segment ? 100 + int(mode) : int(button); }
};

// The label a screen reader announces for a button or segment of the card.
const char* card_control_label(CardControlId control);

// Gives `surface`, a note's card surface, the card's accessible interface. Called from
// the surface's constructor; the interface finds its note once the note holds it.
void install_card_accessible(QWidget& surface);

// Tells screen readers that the checked state of `control` (the pin or a segment) of the
// card on `surface` changed.
void announce_card_checked(QWidget& surface, CardControlId control);

} // namespace pindrel
