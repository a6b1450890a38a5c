#pragma once
// Card states as a note window would build them, and pixel comparisons for card tests.
#include "core/look/catalog.h"
#include "core/look/colour.h"
#include "render/card/card_renderer.h"
#include "render/draw/qt_colour.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace pindrel::test {

inline double ui_scale(int w) {
    return std::min(1.4, std::max(0.75, std::max(280, w) / 340.0));
}

inline CardState card_state(const std::string& style, const std::string& palette, int w = 340,
                            int h = 380) {
    CardState st;
    st.w = w;
    st.h = h;
    st.style = &style_or_default(style);
    st.pal = st.style->find_palette(palette_key_or_first(*st.style, palette));
    st.font_family = st.style->font;
    st.u = ui_scale(w);
    st.date_text = "05月09日 14:07";
    return st;
}

inline QColor hex(Rgba c) {
    return QColor(c.r, c.g, c.b);
}

inline QColor hex(std::string_view colour) {
    return hex(hex_rgb(colour));
}

// Colour of a pixel as opaque RGB (the card is opaque wherever these tests look).
inline QColor rgb_at(const QImage& img, int x, int y) {
    const QColor c = img.pixelColor(x, y);
    return QColor(c.red(), c.green(), c.blue());
}

inline bool near(const QColor& a, const QColor& b, int tol) {
    return std::abs(a.red() - b.red()) <= tol && std::abs(a.green() - b.green()) <= tol &&
           std::abs(a.blue() - b.blue()) <= tol;
}

// How many pixels of `area` have exactly `colour`.
inline int count_exact(const QImage& img, QRect area, const QColor& colour) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += rgb_at(img, x, y) == colour;
    return n;
}

} // namespace pindrel::test
