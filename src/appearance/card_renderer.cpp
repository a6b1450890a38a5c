/*
 * Draws a single-colour rounded card at three times its logical size and shrinks it smoothly to
 * device pixels, and makes plain or converted backdrop images.
 */
#include "appearance/card_renderer.h"

#include "appearance/colour.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace pindrel {

namespace {

QColor qcolor(const std::string& hex) {
    const Rgb c = hex_rgb(hex);
    return QColor(c.r, c.g, c.b);
}

} // namespace

// A plain rounded card until the full drawing lands.
CardResult render_card(const CardState& st) {
    CardResult out;
    const int W = std::max(8, static_cast<int>(st.w * 3.0));
    const int H = std::max(8, static_cast<int>(st.h * 3.0));
    const int r = RADIUS * SCALE;
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished before the image is scaled.
        QPainter d(&img);
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, W, H), r, r);
        d.fillPath(path, st.pal ? qcolor(st.pal->bg_top) : QColor(Qt::white));
    }
    // Ratios below 1 count as 1. A card 100 wide at 1.5 becomes 150 pixels, and the ratio set on
    // the image makes it show as 100 again.
    const double dpr = st.dpr > 1.0 ? st.dpr : 1.0;
    out.image = img.scaled(static_cast<int>(st.w * dpr), static_cast<int>(st.h * dpr),
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    out.image.setDevicePixelRatio(dpr);
    return out;
}

QImage fallback_backdrop(int w, int h, const Palette& pal) {
    QImage img(std::max(2, w), std::max(2, h), QImage::Format_ARGB32_Premultiplied);
    img.fill(qcolor(pal.bg_top));
    return img;
}

QImage backdrop_from_capture(const QImage& capture) {
    return capture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace pindrel
