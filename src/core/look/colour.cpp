/*
 * Writes colours back to hex text and does the per-channel arithmetic on them, working in double
 * and cutting down to a byte at the end.
 */
#include "core/look/colour.h"

#include <cmath>

namespace pindrel {

namespace {

// Truncated toward zero; wrapped into a byte like any int.
std::uint8_t channel(double v) {
    return static_cast<std::uint8_t>(static_cast<int>(std::trunc(v)));
}

void append_pair(std::string& out, std::uint8_t v) {
    constexpr const char* DIGITS = "0123456789ABCDEF";
    out += DIGITS[v >> 4];
    out += DIGITS[v & 0xF];
}

} // namespace

std::string rgb_hex(Rgba c) {
    std::string out = "#";
    for (const std::uint8_t v : {c.r, c.g, c.b})
        append_pair(out, v);
    if (c.a != 255)
        append_pair(out, c.a);
    return out;
}

Rgba mix(Rgba a, Rgba b, double t) {
    // With x = 200, y = 100, t = 0.5 this gives 150; t outside 0..1 can leave the byte range and
    // wrap.
    auto ch = [t](int x, int y) { return channel(x + (y - x) * t); };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

Rgba shade(Rgba c, double factor) {
    auto ch = [factor](int x) {
        if (factor < 0)
            return channel(x * (1.0 - std::fabs(factor)));
        return channel(x + (255 - x) * factor);
    };
    return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

// Truncation shows: 0.29 * 100 * 1 is just below 29 in double and gives 28.
int Pn(double v, double u, double s) {
    return static_cast<int>(std::trunc(v * u * s));
}

} // namespace pindrel
