#pragma once
// Where a note's window opens, and where it goes when the screens change, from the
// stored record (numbers of any kind, absurd ones included) and the available areas of
// the screens. Pure functions, so they can be driven without a window or a screen.
#include "core/store/json.h"

#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

namespace pindrel {

// Stored coordinates and sizes farther than this from 0 are taken as this far: no desktop
// is that large, and a coordinate plus a size stays far inside int.
inline constexpr int GEOMETRY_BOUND = 1 << 28;
// What of a header band a pointer must find on one screen to grab it: REACH wide and
// REACH / 2 high, left of the buttons.
inline constexpr int REACH = 40;
// The buttons' hit squares take at most this much of the header's right end: centres 20
// and then 3 x 28 from the edge, 13 either side, all times a ui scale of at most 1.4.
inline constexpr int HEADER_BUTTONS_W = 164;

// A stored coordinate or size in whole window pixels: any JSON number, rounded to the
// nearest integer and bounded to +-GEOMETRY_BOUND; `absent` when the member is missing,
// of another type, or not a number (NaN).
int stored_pixels(const Json& record, const char* key, long long absent);

// What a record asks for: its place (by default one derived from its id) and its size,
// no smaller than `minimum`.
QRect stored_rect(const Json& record, long long id, QSize minimum);

// Whether a pointer can grab the header band of `window` on one of `screens`.
bool header_reachable(const QRect& window, const std::vector<QRect>& screens, int header_h);

// The window a stored rectangle opens as: no larger than the screen it opens on (never
// smaller than `minimum`), and, when its header could not be grabbed there, moved onto
// the nearest screen with its whole header band and as much of the card as fits.
QRect opening_rect(const QRect& stored, const std::vector<QRect>& screens, QSize minimum,
                   int header_h);

// Where an open window goes once the screens have changed: nullopt while its header can be
// grabbed (or there are no screens), else onto the nearest screen as above.
std::optional<QRect> rescued_rect(const QRect& window, const std::vector<QRect>& screens,
                                  QSize minimum, int header_h);

} // namespace pindrel
