#pragma once
// The card as a pure function of a small state: image plus the published geometry.
#include "core/look/catalog.h"
#include "core/store/note_mode.h"

#include <QImage>
#include <optional>
#include <string>
#include <vector>

namespace pindrel {

// The mode switch's top and height, window pixels at ui scale 1.
inline constexpr int SEG_Y = 50;
inline constexpr int SEG_H = 26;

// The header's buttons, in the order the card publishes them.
enum class Button { close, menu, plus, pin };

// The card's drawn controls the keyboard reaches, in the order they stand on the card:
// the mode switch, then the buttons from the pin to the close button.
enum class CardControl { note, todo, pin, plus, menu, close };

constexpr CardControl control_of(NoteMode mode) {
    switch (mode) {
    case NoteMode::note:
        return CardControl::note;
    case NoteMode::todo:
        return CardControl::todo;
    }
    return CardControl::note;
}

constexpr CardControl control_of(Button button) {
    switch (button) {
    case Button::close:
        return CardControl::close;
    case Button::menu:
        return CardControl::menu;
    case Button::plus:
        return CardControl::plus;
    case Button::pin:
        return CardControl::pin;
    }
    return CardControl::close;
}

struct CardButton {
    Button name;
    int cx = 0, cy = 0; // centre, image pixels
};

struct CardSegment {
    NoteMode mode;
    double left = 0, top = 0, right = 0, bottom = 0; // image pixels
};

struct CardState {
    int w = 340, h = 380; // window pixels
    double dpr = 1.0;     // device pixel ratio of the screen; the image is w*dpr wide
    const Style* style = nullptr;
    const Palette* pal = nullptr;
    std::string font_family;
    double u = 1.0;
    std::optional<Button> hover_btn;
    bool focus_ring = false;
    // The drawn control the keyboard is on: a ring marks it. None draws the card as it is
    // without a keyboard.
    std::optional<CardControl> focus_control;
    NoteMode mode = NoteMode::note;
    bool pinned = true;
    std::string date_text; // "%m月%d日 %H:%M"
    QImage backdrop;       // glass: w x h, opaque, blurred and brightened; null: the fall-back
    // The background (everything below the header) may come from a cache of recent
    // renders; the image shown is the same either way. False forces a fresh paint.
    bool reuse_background = true;
};

struct CardResult {
    QImage image;                      // w*dpr x h*dpr, device pixel ratio dpr
    std::vector<CardButton> buttons;   // close, menu, plus, pin
    std::vector<CardSegment> segments; // note, todo
    std::optional<Rgba> text_bg;       // glass only
};

// Any thread: recent backgrounds and downsamples are kept, under a lock, for reuse.
CardResult render_card(const CardState& state);

// A card shown recently: the top rows of its background and the image shown. Only these
// are kept, so a resting program holds no full-size card; from them a new hover or date
// costs a redraw of the header rows alone.
struct KeptCard {
    std::string key; // everything the card depends on but the hover and the date
    QImage top;      // the background's top rows, before the header was drawn; RGB888
    QImage small;    // the last image shown, device pixel ratio set
    std::optional<Button> hover;
    std::string date;
    std::optional<Rgba> text_bg;
};

// The key of the kept card `state` draws from; empty when render_card keeps none for it
// (a glass card, whose backdrop is a capture of the screen, or one too small for a band).
std::string kept_key(const CardState& state);
// A copy of the kept card `state` draws from, if there is one.
std::optional<KeptCard> kept_card(const CardState& state);
// Whether render_card keeps a card `state` draws from: notes of one look share it.
bool card_is_kept(const CardState& state);
// Drops every kept card, as a new process starts without any; the next render of each
// card draws it whole. For starting the program again within one process (tests).
void forget_kept_cards();
// Makes `card` (as kept for `state` before) the card render_card starts from for `state`.
// False, and nothing kept, when it does not fit the state: another key or other sizes.
bool keep_card(const CardState& state, KeptCard card);
// True when the two states draw the same card. The glass backdrop is not compared.
bool same_card(const CardState& a, const CardState& b);
// The same card before the downsample: W x H image pixels, masked, device pixel ratio 1.
CardResult render_card_full(const CardState& state);

// The 10-band gradient a glass card uses when the screen cannot be captured.
QImage fallback_backdrop(int w, int h, const Palette& pal);
// Blur (sigma 18) and brighten (1.12) a w x h capture into the backdrop.
QImage backdrop_from_capture(const QImage& capture);

} // namespace pindrel
