#pragma once
// What lies on the screen under a rectangle, never showing one of the program's own
// windows (or a note would blur its own card into its backdrop).
#include <cstdint>
#include <vector>

namespace pindrel::platform {

// Captures the screen rectangle (x, y, w, h), right and bottom edges excluded, into
// `rgb` as w * h * 3 bytes, row by row. Parts outside the (primary) screen are black.
// `own_windows` are the native ids of the program's windows, to leave out where the
// system does not leave them out by itself. False when no capture could be made.
bool capture_screen(int x, int y, int w, int h, const std::vector<std::uintptr_t>& own_windows,
                    std::vector<std::uint8_t>& rgb);

} // namespace pindrel::platform
