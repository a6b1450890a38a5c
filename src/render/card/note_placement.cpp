#include "render/card/note_placement.h"

#include "core/store/record_fields.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pindrel {

namespace {

// `window` put on `screen`: no larger than it (never below `minimum`), its top-left corner
// moved only as far as it takes to hold the whole window, or its top-left part when the
// window is the larger.
QRect onto(const QRect& window, const QRect& screen, QSize minimum) {
    const int w = std::max(minimum.width(), std::min(window.width(), screen.width()));
    const int h = std::max(minimum.height(), std::min(window.height(), screen.height()));
    const int x = std::clamp(window.x(), screen.left(),
                             std::max(screen.left(), screen.left() + screen.width() - w));
    const int y = std::clamp(window.y(), screen.top(),
                             std::max(screen.top(), screen.top() + screen.height() - h));
    return QRect(x, y, w, h);
}

long long squared_distance(const QPoint& a, const QPoint& b) {
    const long long dx = a.x() - b.x(), dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

// The screen that needs the smallest move of `window` to hold it; null without screens.
const QRect* nearest(const QRect& window, const std::vector<QRect>& screens, QSize minimum) {
    const QRect* best = nullptr;
    long long best_distance = std::numeric_limits<long long>::max();
    for (const QRect& screen : screens) {
        if (screen.isEmpty())
            continue;
        const long long d =
            squared_distance(onto(window, screen, minimum).topLeft(), window.topLeft());
        if (d < best_distance) {
            best_distance = d;
            best = &screen;
        }
    }
    return best;
}

} // namespace

int stored_pixels(const Json& record, const char* key, long long absent) {
    const double value = record_number(record, key).value_or(static_cast<double>(absent));
    // Bounded before the conversion, which is undefined for values beyond int.
    const double bound = GEOMETRY_BOUND;
    return static_cast<int>(std::lround(std::clamp(value, -bound, bound)));
}

QRect stored_rect(const Json& record, long long id, QSize minimum) {
    const int x = stored_pixels(record, "x", 120 + 28 * id);
    const int y = stored_pixels(record, "y", 100 + 32 * id);
    const int w = std::max(minimum.width(), stored_pixels(record, "w", 340));
    const int h = std::max(minimum.height(), stored_pixels(record, "h", 380));
    return QRect(x, y, w, h);
}

bool header_reachable(const QRect& window, const std::vector<QRect>& screens, int header_h) {
    const QRect grip(window.x(), window.y(), std::max(0, window.width() - HEADER_BUTTONS_W),
                     header_h);
    const int wide = std::min(REACH, grip.width());
    const int high = std::min(REACH / 2, header_h);
    for (const QRect& screen : screens) {
        const QRect on = grip.intersected(screen);
        if (!on.isEmpty() && on.width() >= wide && on.height() >= high)
            return true;
    }
    return false;
}

QRect opening_rect(const QRect& stored, const std::vector<QRect>& screens, QSize minimum,
                   int header_h) {
    if (screens.empty())
        return stored;
    // Its own screen is the one under its top-left corner, else the nearest to that corner.
    const QRect* home = nullptr;
    long long home_distance = std::numeric_limits<long long>::max();
    for (const QRect& screen : screens) {
        if (screen.isEmpty())
            continue;
        const QPoint corner(std::clamp(stored.x(), screen.left(), screen.right()),
                            std::clamp(stored.y(), screen.top(), screen.bottom()));
        const long long d = squared_distance(corner, stored.topLeft());
        if (d < home_distance) {
            home_distance = d;
            home = &screen;
        }
    }
    if (!home)
        return stored;
    const QRect sized(stored.topLeft(),
                      QSize(std::max(minimum.width(), std::min(stored.width(), home->width())),
                            std::max(minimum.height(), std::min(stored.height(), home->height()))));
    if (header_reachable(sized, screens, header_h))
        return sized;
    // From the stored size, so that a larger screen it lands on is used as far as it goes.
    return onto(stored, *nearest(stored, screens, minimum), minimum);
}

std::optional<QRect> rescued_rect(const QRect& window, const std::vector<QRect>& screens,
                                  QSize minimum, int header_h) {
    if (header_reachable(window, screens, header_h))
        return std::nullopt;
    const QRect* screen = nearest(window, screens, minimum);
    if (!screen)
        return std::nullopt;
    return onto(window, *screen, minimum);
}

} // namespace pindrel
