/*
 * Turns "#RRGGBB" text into integer channels, computes on each channel and formats the result
 * again; mix and shade both take this path.
 */
#include "appearance/colour.h"

#include <cmath>
#include <cstdio>

namespace pindrel {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

int pair_at(std::string_view s, std::size_t i) {
    // A pair cut short counts as 0, so "#12" reads as 18, 0, 0.
    if (s.size() < i + 2)
        return 0;
    return hex_digit(s[i]) * 16 + hex_digit(s[i + 1]);
}

} // namespace

Rgb hex_rgb(std::string_view colour) {
    return Rgb{pair_at(colour, 1), pair_at(colour, 3), pair_at(colour, 5)};
}

std::string rgb_hex(Rgb c) {
    char buf[8];
    // The masks keep two digits per channel, so the text and its terminator exactly fill the
    // buffer.
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r & 0xFF, c.g & 0xFF, c.b & 0xFF);
    return buf;
}

std::string mix(std::string_view a, std::string_view b, double t) {
    const Rgb ca = hex_rgb(a), cb = hex_rgb(b);
    // From 10 to 20 at 0.25 gives 12.5, cut to 12.
    auto ch = [t](int x, int y) { return static_cast<int>(std::trunc(x + (y - x) * t)); };
    return rgb_hex({ch(ca.r, cb.r), ch(ca.g, cb.g), ch(ca.b, cb.b)});
}

std::string shade(std::string_view colour, double factor) {
    const Rgb c = hex_rgb(colour);
    auto ch = [factor](int x) {
        // A channel of 200 becomes 150 at -0.25 and 213 at 0.25.
        if (factor < 0)
            return static_cast<int>(std::trunc(x * (1.0 - std::fabs(factor))));
        return static_cast<int>(std::trunc(x + (255 - x) * factor));
    };
    return rgb_hex({ch(c.r), ch(c.g), ch(c.b)});
}

int Pn(double v, double u, double s) {
    return static_cast<int>(std::trunc(v * u * s));
}

} // namespace pindrel
