#pragma once
// What a note's window asks of the program's start and of nothing after it: the card
// drawn for it ahead, on a worker, while the window was being built, and word of its
// card's first paint, for which the next stored note and the tray icon wait.
#include "render/card/card_renderer.h"

#include <optional>

namespace pindrel {

class NoteStart {
public:
    // The card drawn ahead for the note's window if it draws `state`; nothing else.
    virtual std::optional<CardResult> take_card_ahead(long long note_id,
                                                      const CardState& state) = 0;
    // A note's card has been painted on screen.
    virtual void card_painted() = 0;

protected:
    ~NoteStart() = default;
};

} // namespace pindrel
