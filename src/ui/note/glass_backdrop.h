#pragma once
// The glass backdrop of a note: what lies on the screen behind it, blurred and brightened,
// or the palette's gradient when the screen cannot be read. A backdrop is kept while the
// note stays where it was read, and a new reading that shows the same pixels keeps it too,
// so that a card drawn over it need not be drawn again. No window of its own: it is told
// where the note is.
#include "core/look/catalog.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <cstdint>
#include <functional>
#include <vector>

namespace pindrel {

class GlassBackdrop {
public:
    // Reads the screen as platform::capture_screen does.
    using ScreenReader =
        std::function<bool(int x, int y, int w, int h, const std::vector<std::uintptr_t>& own,
                           std::vector<std::uint8_t>& rgb)>;
    // Native ids of the windows a reading leaves out: every window of the program.
    using OwnWindows = std::function<std::vector<std::uintptr_t>()>;

    // Where the note is: its top-left corner on the screen and its size, window pixels,
    // and the screen's pixels per window pixel.
    struct Place {
        QPoint at;
        QSize size;
        double dpr = 1.0;
    };

    explicit GlassBackdrop(OwnWindows own_windows);

    // The backdrop to draw a card at `place` over: the last one while the note has neither
    // moved nor changed size since it was read, else one read now.
    const QImage& grab(const Place& place, const Palette& pal);
    // Reads the screen behind `place` again; the backdrop is made anew only when what the
    // reading shows differs from the last one.
    void refresh(const Place& place, const Palette& pal);
    // The next grab reads the screen afresh.
    void forget() { _backdrop = QImage(); }
    // Counts the backdrops made: a card drawn over the same serial shows the same one.
    int serial() const { return _backdrop_serial; }

private:
    friend struct GlassBackdropProbe; // the tests' one view of the private members
    // Reads the screen behind `place` into `rgb` (`got` pixels); false when it cannot.
    bool _capture_behind(const Place& place, std::vector<std::uint8_t>& rgb, QSize& got) const;

    OwnWindows _own_windows;
    QImage _backdrop;                  // null until a reading has been made
    QPoint _backdrop_at;               // where the note's top-left corner was for that reading
    std::uint64_t _backdrop_print = 0; // what that reading showed (0: the gradient)
    int _backdrop_serial = 0;
    ScreenReader _capture; // empty: the real screen
};

} // namespace pindrel
