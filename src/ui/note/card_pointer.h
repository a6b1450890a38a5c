#pragma once
// The pointer on a note's card: hover, presses, moving and resizing, and the delayed
// re-layout of a resize. It is told the pointer's events with the card as last drawn and
// the window it fills, and answers what the note is to do: draw another hovered button,
// set a cursor, act on a control, put the window at a point or give it a size, store its
// geometry. It has no window of its own, so it can be driven without one.
#include "render/card/card_renderer.h"
#include "render/card/pointer_geometry.h"

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace pindrel {

// The card under the pointer as its last render published it, and the window it fills.
struct CardUnderPointer {
    const std::vector<CardButton>& buttons;   // image pixels
    const std::vector<CardSegment>& segments; // image pixels
    double u = 1.0;                           // the ui scale
    QSize window;                             // window pixels
    QPoint corner;                            // the window's top-left corner on the screen
    int header_h = 40;                        // the band that moves the window
    bool glass = false; // a glass card is drawn again at the release, not while resized
};

// Start of a resize: window size and pointer screen position at the press.
struct ResizeStart {
    int w = 0, h = 0, x = 0, y = 0;
};

class CardPointer {
public:
    static constexpr int RELAYOUT_MS = 40; // after the last step of a resize

    // `relayout` lays the note out RELAYOUT_MS after the last resize step of a paper or
    // ink card.
    explicit CardPointer(std::function<void()> relayout);
    ~CardPointer();
    CardPointer(const CardPointer&) = delete;
    CardPointer& operator=(const CardPointer&) = delete;

    struct Hover {
        bool changed = false; // another button (or none) is hovered now: draw the card
        Qt::CursorShape cursor = Qt::ArrowCursor;
    };
    // Motion without the primary button at `pos`, window pixels.
    Hover motion(QPointF pos, const CardUnderPointer& card);
    // The pointer is over `button` now, none when it left the card; true when that changed.
    bool set_hover(std::optional<Button> button);
    std::optional<Button> hovered() const { return _hover_btn; }

    // A primary press at `pos` on the card and `screen` on the screen: what it hits. One
    // in the header band or the resize square starts a move or a resize.
    PressTarget press(QPointF pos, QPoint screen, const CardUnderPointer& card);

    // Where a step of the held pointer, at `screen`, puts the window: `apply` puts it
    // there, and the delayed re-layout of a resize counts from then, as a resize step lays
    // the note out before it returns.
    struct Step {
        std::optional<QPoint> move_to;  // the window's new top-left corner
        std::optional<QSize> resize_to; // its new size; the top-left corner stays
    };
    Step drag(QPoint screen, const CardUnderPointer& card,
              const std::function<void(const Step&)>& apply);

    // What the primary release ended: the note stores its geometry after a gesture.
    enum class Ended { nothing, move, resize };
    Ended release();

    // A move or resize is under way.
    bool dragging() const { return _dragging; }
    // No re-layout runs any more: the note is going.
    void stop();

private:
    friend struct CardPointerProbe; // the tests' one view of the private members
    void _schedule_relayout();
    void _do_relayout();

    std::optional<Button> _hover_btn;
    std::optional<QPoint> _drag; // the pointer's offset from the window's corner
    std::optional<ResizeStart> _resize;
    bool _dragging = false;
    std::unique_ptr<QTimer> _relayout_job; // made at the first resize of a paper or ink card
    std::function<void()> _relayout;
};

} // namespace pindrel
