#pragma once
// Colours as values, read once from the "#RRGGBB" / "#RRGGBBAA" text the catalog is written
// in; colour arithmetic and the scale function of the renderers.
#include <cstdint>
#include <string>
#include <string_view>

namespace pindrel {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

inline constexpr Rgba OPAQUE_WHITE{255, 255, 255};

namespace colour_text {

constexpr int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// The hex pair at i, or `missing` when the text ends before its second digit.
constexpr std::uint8_t pair_at(std::string_view s, std::size_t i, std::uint8_t missing) {
    if (s.size() < i + 2)
        return missing;
    return static_cast<std::uint8_t>(hex_digit(s[i]) * 16 + hex_digit(s[i + 1]));
}

} // namespace colour_text

// Channels of "#RRGGBB" or "#RRGGBBAA"; either case of hex digit. A malformed digit
// counts as 0, and so does a colour pair the text ends within; without a whole alpha
// pair the colour is opaque.
constexpr Rgba hex_rgb(std::string_view colour) {
    using colour_text::pair_at;
    return Rgba{pair_at(colour, 1, 0), pair_at(colour, 3, 0), pair_at(colour, 5, 0),
                pair_at(colour, 7, 255)};
}
// Upper case; "#RRGGBB" for an opaque colour, "#RRGGBBAA" for any other.
std::string rgb_hex(Rgba c);
// a + (b - a) * t per channel, alpha included, truncated toward zero.
Rgba mix(Rgba a, Rgba b, double t);
// factor < 0 darkens toward black, >= 0 lightens toward white; truncated. Alpha is kept.
Rgba shade(Rgba colour, double factor);
// trunc(v * u * s), products taken left to right in double precision.
int Pn(double v, double u, double s);

} // namespace pindrel
