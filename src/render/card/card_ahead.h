#pragma once
// A card drawn ahead on a worker thread, for a window that does not exist yet: while the
// GUI thread builds the window, the card it will show is already being drawn.
#include "render/card/card_renderer.h"

#include <filesystem>
#include <future>
#include <optional>

namespace pindrel {

class CardAhead {
public:
    // With `cards_folder`, a card stored there by an earlier run is drawn from (its
    // header alone is drawn again).
    explicit CardAhead(CardState expected,
                       std::optional<std::filesystem::path> cards_folder = std::nullopt);
    ~CardAhead();
    CardAhead(const CardAhead&) = delete;
    CardAhead& operator=(const CardAhead&) = delete;

    // Waits for the drawing; the card when `wanted` draws the same card as the state it
    // was started with, else nothing (the caller draws its own).
    std::optional<CardResult> take(const CardState& wanted);
    // After take: the card was drawn from a stored one.
    bool from_file() const { return _from_file; }

private:
    struct Drawn {
        CardResult card;
        bool from_file = false;
    };
    CardState _expected;
    std::future<Drawn> _card;
    bool _from_file = false;
};

} // namespace pindrel
