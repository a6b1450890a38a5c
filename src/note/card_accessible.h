#pragma once
// What screen readers see of a card: the card surface's accessible interface has one
// child per header button and mode segment, named, with roles and states, and a press
// action that does what a click does. The controls are pixels of the card, so the
// children follow the tables the last render published.
class QWidget;

namespace pindrel {

// The label a screen reader announces for a button or segment of the card.
const char* card_control_label(const char* name);

// Gives `surface`, a note's card surface, the card's accessible interface. Called from
// the surface's constructor; the interface finds its note once the note holds it.
void install_card_accessible(QWidget& surface);

} // namespace pindrel
