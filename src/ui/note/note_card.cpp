#include "ui/note/note_card.h"

#include "ui/menu/see_through.h"
#include "ui/note/card_surface.h"

#include <QWidget>
#include <utility>

namespace pindrel {

NoteCard::NoteCard(QWidget& window, CardSurface& surface, Ahead ahead)
    : _window(window), _surface(surface), _ahead(std::move(ahead)) {}

bool NoteCard::show(CardState state, int backdrop) {
    // The card is a pure function of its state: the same state shows the same image. Only
    // a glass card changes with what lies behind it.
    if (_shown_state && same_card(*_shown_state, state) && _shown_backdrop == backdrop)
        return false;
    CardResult card = _render_card(state);
    ++_render_count;
    _buttons = std::move(card.buttons);
    _segments = std::move(card.segments);
    _text_bg = std::move(card.text_bg);
    _card_img = std::move(card.image);
    _card_size = QSize(state.w, state.h);
    state.backdrop = QImage(); // kept by the backdrop's owner, not twice
    _shown_state = std::move(state);
    _shown_backdrop = backdrop;
    SeeThrough::instance().shape(_window, _card_img, _card_size);
    // The surface paints the card itself, so no second copy of the image is kept.
    _surface.show_image(_card_img);
    return true;
}

CardResult NoteCard::_render_card(const CardState& state) {
    // A glass card shows what lies behind its window, which nothing knows ahead.
    const bool glass = state.style->decor == Decor::glass;
    std::optional<CardResult> ahead = glass || !_ahead ? std::nullopt : _ahead(state);
    return ahead ? std::move(*ahead) : render_card(state);
}

void NoteCard::reshape() {
    if (_card_img.isNull())
        return;
    SeeThrough::instance().shape(_window, _card_img, _card_size);
    _surface.update();
}

} // namespace pindrel
