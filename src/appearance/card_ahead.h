#pragma once
// A card drawn ahead on a worker thread, for a window that does not exist yet: while the
// GUI thread builds the window, the card it will show is already being drawn.
#include "appearance/card_renderer.h"

#include <future>
#include <optional>

namespace pindrel {

class CardAhead {
public:
    explicit CardAhead(CardState expected);
    ~CardAhead();
    CardAhead(const CardAhead&) = delete;
    CardAhead& operator=(const CardAhead&) = delete;

    // Waits for the drawing; the card when `wanted` draws the same card as the state it
    // was started with, else nothing (the caller draws its own).
    std::optional<CardResult> take(const CardState& wanted);

private:
    CardState _expected;
    std::future<CardResult> _card;
};

} // namespace pindrel
