#pragma once
// Where a pointer position lands on a card, decided from the geometry the last card
// render published: button centres and segment boxes in image pixels (SCALE per window
// pixel), pointer positions in window pixels. Pure functions, so they can be driven
// without a window.
#include "render/card/card_renderer.h"

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <optional>
#include <string>
#include <vector>

namespace pindrel {

// The smallest note window, window pixels.
inline constexpr int MIN_W = 280;
inline constexpr int MIN_H = 230;

inline constexpr double BUTTON_HALF = 13.0; // half the side of a button's hit square, at u = 1
inline constexpr int RESIZE_ZONE = 26;      // side of the resize square in the bottom-right corner

// The first button, in table order, whose hit square (13 x u each side) holds `pos`.
std::optional<Button> hit_button(const std::vector<CardButton>& buttons, QPointF pos, double u);
// The first segment whose box, edges included, holds `pos`.
std::optional<NoteMode> hit_segment(const std::vector<CardSegment>& segments, QPointF pos);
// Whether `pos` lies in the resize square of a window of size `window`.
bool hit_resize(QPointF pos, QSize window);

// What a primary press at `pos` does, in the order the card decides it.
struct PressTarget {
    enum Kind { ignored, button, segment, move, resize, nothing };
    Kind kind = nothing;
    Button pressed = Button::close; // the button hit, for `button`
    NoteMode mode = NoteMode::note; // the segment's mode, for `segment`
};
PressTarget press_target(const std::vector<CardButton>& buttons,
                         const std::vector<CardSegment>& segments, QPointF pos, double u,
                         QSize window, int header_h);

// The pointer shape over the card at `pos`, `on_button` telling whether a button is hit.
Qt::CursorShape cursor_at(QPointF pos, bool on_button, QSize window, int header_h);

// The size while resizing from the bottom-right corner: the start size grown by how far
// the pointer went, never below `minimum`.
QSize resized(QSize start, QPoint start_pointer, QPoint pointer, QSize minimum);

} // namespace pindrel
