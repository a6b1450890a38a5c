#include "render/card/card_ahead.h"

#include "core/os/thread_cache.h"
#include "render/card/card_file.h"

#include <utility>

namespace pindrel {

CardAhead::CardAhead(CardState expected, std::optional<std::filesystem::path> cards_folder)
    : _expected(std::move(expected)),
      _card(std::async(std::launch::async, [state = _expected, folder = std::move(cards_folder)] {
          // What the drawing kept for this thread goes before the thread does.
          const platform::ThreadCachesScope caches;
          Drawn out;
          // The build is looked at here too, off the thread that builds the window.
          if (folder)
              out.from_file = CardFiles(*folder, program_build()).load(state);
          out.card = render_card(state);
          return out;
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
        Drawn drawn = _card.get();
        _from_file = drawn.from_file;
        if (same_card(_expected, wanted))
            return std::move(drawn.card);
    } catch (...) {
        // The worker ran out of memory or threads: the GUI thread draws the card itself.
    }
    return std::nullopt;
}

} // namespace pindrel
