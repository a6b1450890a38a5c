#pragma once
// Colour arithmetic on "#RRGGBB" strings and the scale function of the renderers.
#include <string>
#include <string_view>

namespace pindrel {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Channels of "#RRGGBB"; either case of hex digit. Malformed digits count as 0.
Rgb hex_rgb(std::string_view colour);
std::string rgb_hex(Rgb c); // upper-case "#RRGGBB"
// a + (b - a) * t per channel, truncated toward zero.
std::string mix(std::string_view a, std::string_view b, double t);
// factor < 0 darkens toward black, >= 0 lightens toward white; truncated.
std::string shade(std::string_view colour, double factor);
// trunc(v * u * s), products taken left to right in double precision.
int Pn(double v, double u, double s);

} // namespace pindrel
