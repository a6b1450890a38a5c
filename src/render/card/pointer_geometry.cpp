/*
 * Turns a pointer position into what it hits on a card, and from that into the action of a press,
 * a cursor shape or a new window size. Positions are in window pixels while buttons and segments
 * are in image pixels, so the latter are divided by SCALE before comparing. The first match wins,
 * both within a list and between the hit tests that press_target asks in turn. No state is kept
 * between calls.
 */
#include "render/card/pointer_geometry.h"

#include <algorithm>
#include <cmath>

namespace pindrel {

namespace {

// Image pixels to window pixels, exactly: segment edges may end in a third.
double window_px(double image_px) {
    return image_px / SCALE;
}

} // namespace

std::optional<Button> hit_button(const std::vector<CardButton>& buttons, QPointF pos, double u) {
    const double half = BUTTON_HALF * u;
    for (const CardButton& b : buttons)
        if (std::abs(pos.x() - window_px(b.cx)) <= half &&
            std::abs(pos.y() - window_px(b.cy)) <= half)
            return b.name;
    return std::nullopt;
}

std::optional<NoteMode> hit_segment(const std::vector<CardSegment>& segments, QPointF pos) {
    for (const CardSegment& s : segments)
        if (window_px(s.left) <= pos.x() && pos.x() <= window_px(s.right) &&
            window_px(s.top) <= pos.y() && pos.y() <= window_px(s.bottom))
            return s.mode;
    return std::nullopt;
}

bool hit_resize(QPointF pos, QSize window) {
    return pos.x() >= window.width() - RESIZE_ZONE && pos.y() >= window.height() - RESIZE_ZONE;
}

PressTarget press_target(const std::vector<CardButton>& buttons,
                         const std::vector<CardSegment>& segments, QPointF pos, double u,
                         QSize window, int header_h) {
    // Must come before the hit tests: the header test has no lower bound, and a button's square
    // may reach past the edge.
    if (pos.x() < 0 || pos.y() < 0)
        return {PressTarget::ignored};
    if (const auto name = hit_button(buttons, pos, u))
        return {PressTarget::button, *name};
    if (const auto mode = hit_segment(segments, pos))
        return {PressTarget::segment, Button::close, *mode};
    if (pos.y() < header_h)
        return {PressTarget::move};
    if (hit_resize(pos, window))
        return {PressTarget::resize};
    return {PressTarget::nothing};
}

Qt::CursorShape cursor_at(QPointF pos, bool on_button, QSize window, int header_h) {
    if (hit_resize(pos, window))
        return Qt::SizeFDiagCursor;
    if (on_button)
        return Qt::PointingHandCursor;
    if (pos.y() < header_h)
        return Qt::SizeAllCursor;
    return Qt::ArrowCursor;
}

QSize resized(QSize start, QPoint start_pointer, QPoint pointer, QSize minimum) {
    // Measured from where the press began, not from the last move, so overshooting leaves no
    // offset: with a start width of 300 and a minimum of 280, 50 to the left gives 280, and coming
    // back to 10 left gives 290.
    const QPoint moved = pointer - start_pointer;
    return QSize(std::max(minimum.width(), start.width() + moved.x()),
                 std::max(minimum.height(), start.height() + moved.y()));
}

} // namespace pindrel
