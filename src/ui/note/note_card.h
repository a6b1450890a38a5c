#pragma once
// The card a note shows: drawn from a card state only when that differs from what the
// card on screen was drawn from, taken from the card drawn ahead where there is one, and
// shown on the card surface with the window's shape cut to it as the desktop needs. It
// keeps the buttons and segments of the card shown, which the pointer hit-tests.
#include "render/card/card_renderer.h"

#include <QImage>
#include <QSize>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace pindrel {

class CardSurface;

class NoteCard {
public:
    // The card drawn ahead for a state (at start-up, off the event loop), if any.
    using Ahead = std::function<std::optional<CardResult>(const CardState&)>;

    // Shows its cards on `surface` in `window`, both outliving it.
    NoteCard(QWidget& window, CardSurface& surface, Ahead ahead);

    // Shows the card `state` draws, over the backdrop of serial `backdrop` (glass; -1
    // without one). True when a card was drawn; false when the one shown is that card.
    bool show(CardState state, int backdrop);
    // Cuts the window's shape to the card shown again: the desktop's blending changed.
    void reshape();

    // The card shown: its image, the body colour it asks for (glass), its buttons and
    // segments in image pixels; empty until the first card.
    const QImage& image() const { return _card_img; }
    const std::optional<Rgba>& text_bg() const { return _text_bg; }
    const std::vector<CardButton>& buttons() const { return _buttons; }
    const std::vector<CardSegment>& segments() const { return _segments; }
    // How many cards were drawn (cheap, and what tests look at).
    int renders() const { return _render_count; }

private:
    friend struct NoteCardProbe; // the tests' one view of the private members
    CardResult _render_card(const CardState& state);

    QWidget& _window;
    CardSurface& _surface;
    Ahead _ahead;
    QImage _card_img;
    QSize _card_size; // the window pixels _card_img was drawn for
    std::optional<Rgba> _text_bg;
    std::vector<CardButton> _buttons;      // close, menu, plus, pin
    std::vector<CardSegment> _segments;    // note, todo
    std::optional<CardState> _shown_state; // what the card on screen was drawn from
    int _shown_backdrop = -1;              // and the serial of its backdrop
    int _render_count = 0;
};

} // namespace pindrel
