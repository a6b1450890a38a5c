#include "appearance/card_ahead.h"

#include "platform/thread_cache.h"

#include <utility>

namespace pindrel {

CardAhead::CardAhead(CardState expected)
    : _expected(std::move(expected)), _card(std::async(std::launch::async, [state = _expected] {
          // What the drawing kept for this thread goes before the thread does.
          const platform::ThreadCachesScope caches;
          return render_card(state);
      })) {}

CardAhead::~CardAhead() {
    // A card nobody took still finishes first: the worker must not outlive the catalog
    // entries its state points to.
    if (_card.valid())
        _card.wait();
}

std::optional<CardResult> CardAhead::take(const CardState& wanted) {
    if (!_card.valid())
        return std::nullopt;
    try {
        CardResult card = _card.get();
        if (same_card(_expected, wanted))
            return card;
    } catch (...) {
        // The worker ran out of memory or threads: the GUI thread draws the card itself.
    }
    return std::nullopt;
}

} // namespace pindrel
