/*
 * Turns pointer positions into hover changes, control hits and window steps. press stores either a
 * grab offset or a starting size, drag works out each step from that and hands it to the caller's
 * callback, and release clears both. Resize steps of a card that isn't glass also restart a
 * single-shot timer, so the re-layout waits for a pause.
 */
#include "ui/note/card_pointer.h"

#include <QTimer>
#include <utility>

namespace pindrel {

CardPointer::CardPointer(std::function<void()> relayout) : _relayout(std::move(relayout)) {}

CardPointer::~CardPointer() = default;

CardPointer::Hover CardPointer::motion(QPointF pos, const CardUnderPointer& card) {
    const auto button = hit_button(card.buttons, pos, card.u);
    Hover hover;
    hover.changed = set_hover(button);
    hover.cursor = cursor_at(pos, button.has_value(), card.window, card.header_h);
    return hover;
}

bool CardPointer::set_hover(std::optional<Button> button) {
    if (button == _hover_btn)
        return false;
    _hover_btn = button;
    return true;
}

PressTarget CardPointer::press(QPointF pos, QPoint screen, const CardUnderPointer& card) {
    const PressTarget target =
        press_target(card.buttons, card.segments, pos, card.u, card.window, card.header_h);
    if (target.kind == PressTarget::move) {
        // A press at screen (500, 300) with the corner at (480, 290) stores (20, 10); a drag to
        // (510, 305) then puts the corner at (490, 295).
        _drag = screen - card.corner;
        _dragging = true;
    } else if (target.kind == PressTarget::resize) {
        _resize = ResizeStart{card.window.width(), card.window.height(), screen.x(), screen.y()};
        _dragging = true;
    }
    return target;
}

CardPointer::Step CardPointer::drag(QPoint screen, const CardUnderPointer& card,
                                    const std::function<void(const Step&)>& apply) {
    Step step;
    if (_drag)
        step.move_to = screen - *_drag; // not kept on the screen: negative corners too
    else if (_resize)
        step.resize_to = resized(QSize(_resize->w, _resize->h), QPoint(_resize->x, _resize->y),
                                 screen, QSize(MIN_W, MIN_H));
    else
        return step;
    _dragging = true;
    apply(step);
    if (step.resize_to && !card.glass)
        _schedule_relayout();
    return step;
}

CardPointer::Ended CardPointer::release() {
    // Must be read before the resets below, which erase what the gesture was.
    const Ended ended = _drag ? Ended::move : _resize ? Ended::resize : Ended::nothing;
    _drag.reset();
    _resize.reset();
    _dragging = false;
    return ended;
}

void CardPointer::stop() {
    if (_relayout_job)
        _relayout_job->stop();
}

void CardPointer::_schedule_relayout() {
    if (!_relayout_job) {
        _relayout_job = std::make_unique<QTimer>();
        _relayout_job->setSingleShot(true);
        _relayout_job->setInterval(RELAYOUT_MS);
        // The timer belongs to this object and dies with it, so the captured `this` can't dangle.
        QObject::connect(_relayout_job.get(), &QTimer::timeout, [this] { _do_relayout(); });
    }
    _relayout_job->start(); // a pending one is cancelled by the restart
}

void CardPointer::_do_relayout() {
    stop();
    _relayout();
}

} // namespace pindrel
