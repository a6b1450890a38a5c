/*
 * Paints the ground of a card, the part under its header and text, in three layers. First comes
 * the base: the tinted backdrop for glass, a banded gradient with soft glows for the other decors.
 * Then the decor's own texture goes on with an opaque painter, and last a strip along the bottom
 * edge that all decors share. The other two entry points supply backdrops: one prepares a screen
 * capture, the other draws a plain gradient that glass falls back on when the state has none.
 */
#include "render/card/card_background.h"

#include "core/look/colour.h"
#include "render/draw/draw.h"
#include "render/draw/qt_colour.h"
#include "render/draw/raster.h"

#include <QPainter>
#include <cmath>
#include <utility>

namespace pindrel {

namespace {

constexpr double s = SCALE;
const QColor WHITE(255, 255, 255);

// Compares with one exact colour: a palette whose top differs even slightly counts as light,
// however dark it is. Only the tint of the glass backdrop depends on it.
bool is_dark(const Palette& pal) {
    return pal.bg_top == hex_rgb("#3A4460");
}

// Every shape below is drawn opaque although some are given with alpha: the card is opaque
// under every shape and the final mask replaces the alpha anyway, so the visible result
// is the same and the painter stays exact (no blending, no premultiply rounding).
void begin(QPainter& d, QImage& img) {
    begin_replace_painter(d, img);
}

QImage gradient(int W, int H, const Palette& pal) {
    // No clearing first: the bands cover every pixel.
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    QPainter d;
    begin(d, img);
    // Twelve bands; neighbours share a row, which the later one paints.
    for (int i = 0; i < 12; ++i) {
        // Whole-pixel edges leave no gap between bands: with H = 100 the first runs from 0 to 8,
        // the second from 8 to 16, and the last ends at H. The mix factor runs from 0 to 1 over
        // the twelve.
        const double y0 = std::floor(H * i / 12.0), y1 = std::floor(H * (i + 1) / 12.0);
        fill_rect(d, {0, y0, double(W), y1}, qcolor(mix(pal.bg_top, pal.bg_bottom, i / 11.0)));
    }
    return img;
}

void paper_texture(QPainter& d, int W, int H, const Palette& pal) {
    static constexpr double spots[][2] = {{0.18, 0.42}, {0.72, 0.3},  {0.85, 0.6}, {0.3, 0.75},
                                          {0.6, 0.9},   {0.12, 0.62}, {0.9, 0.85}, {0.45, 0.2},
                                          {0.05, 0.35}, {0.78, 0.5}};
    const QColor spot = qcolor(mix(pal.bg_top, pal.fg, 0.05));
    for (const auto& p : spots) {
        // The spots are fractions of the card, cut to whole pixels: 0.18 of a width of 610 is
        // 109.8, so 109.
        const double x = std::trunc(p[0] * W), y = std::trunc(p[1] * H);
        fill_ellipse(d, {x - 2 * s, y - 2 * s, x + 2 * s, y + 2 * s}, spot);
    }
    const double r = RADIUS * s;
    // The radius shrinks by the same 2 * s as the inset, which keeps the corners concentric with
    // the card's edge.
    outline_rounded_rect(d, {2 * s, 2 * s, W - 2 * s, H - 2 * s}, r - 2 * s,
                         qcolor(mix(pal.bg_top, OPAQUE_WHITE, 0.65)), 1 * s);
}

void ink_texture(QPainter& d, int W, int H, const Palette& pal) {
    const QColor weave = qcolor(mix(pal.bg_top, pal.fg, 0.045));
    // In units of s, a card 62 high gets lines at 14, 23, 32, 41 and 50; the next, 59, is past the
    // limit of 52.
    for (double y = 14 * s; y < H - 10 * s; y += 9 * s)
        line(d, {16 * s, y}, {W - 16 * s, y}, weave, 1 * s);
    static constexpr double spots[][2] = {{0.2, 0.35}, {0.75, 0.25}, {0.5, 0.6},  {0.15, 0.7},
                                          {0.85, 0.5}, {0.65, 0.85}, {0.35, 0.9}, {0.08, 0.4}};
    const QColor spot = qcolor(mix(pal.bg_top, pal.fg, 0.06));
    for (const auto& p : spots) {
        const double x = std::trunc(p[0] * W), y = std::trunc(p[1] * H);
        fill_ellipse(d, {x - 2 * s, y - 2 * s, x + 2 * s, y + 2 * s}, spot);
    }
    outline_rounded_rect(d, {1 * s, 1 * s, W - 1 * s, H - 1 * s}, RADIUS * s,
                         qcolor(mix(pal.fg, pal.bg_bottom, 0.35)), 1 * s);
}

void glass_texture(QPainter& d, int W, int H, double u, const Palette& pal) {
    // The cap of 45% keeps the strips in the upper part of a low card. Their white share falls
    // from 0.2 in the first to 0 in the eighth, and being opaque they replace the backdrop there.
    const double top = std::min(0.45 * H, double(Pn(150, u, s)));
    for (int i = 0; i < 8; ++i)
        fill_rect(d, {2 * s, i * top / 8, W - 2 * s, (i + 1) * top / 8},
                  qcolor(mix(pal.bg_top, OPAQUE_WHITE, 0.2 * (1 - i / 7.0))));
    // The sheen, (255, 255, 255, 110): white once masked.
    const double x0 = std::trunc(0.62 * W), x1 = std::trunc(0.97 * W);
    const double y0 = 4 * s, y1 = std::trunc(0.14 * H);
    fill_polygon(d, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, WHITE);
    // Four outlines; the first three are white of alpha 190, 90 and 130, the last
    // (30, 45, 70, 70): all opaque once masked.
    const double r = RADIUS * s;
    outline_rounded_rect(d, {1 * s, 1 * s, W - 1 * s, H - 1 * s}, r, WHITE, 2 * s);
    outline_rounded_rect(d, {1 * s, 1 * s, W - 1 * s, H - 1 * s}, r, WHITE, 1 * s);
    outline_rounded_rect(d, {3 * s, 2 * s, W - 3 * s, H - 3 * s}, r - 2 * s, WHITE, 1 * s);
    outline_rounded_rect(d, {2 * s, 2 * s, W - 2 * s, H - 2 * s}, r - 1 * s, QColor(30, 45, 70),
                         1 * s);
}

// The backdrop enlarged to the card and tinted; opaque.
QImage tinted_backdrop(const CardState& st, int W, int H) {
    QImage back = st.backdrop.isNull() ? fallback_backdrop(st.w, st.h, *st.pal) : st.backdrop;
    QImage img = lanczos_resize(back.convertToFormat(QImage::Format_ARGB32_Premultiplied), W, H);
    QPainter d(&img);
    // Blending is wanted here, so this painter does not come from begin: the backdrop must show
    // through. Alpha 140 covers about 55% of it, 95 about 37%.
    d.setCompositionMode(QPainter::CompositionMode_SourceOver);
    d.fillRect(img.rect(), is_dark(*st.pal) ? QColor(35, 43, 66, 140) : QColor(255, 255, 255, 95));
    d.end();
    return img;
}

// st.pal and st.style are dereferenced unchecked, so both must be set; a null st.backdrop is
// allowed.
CardBackground paint(const CardState& st, int W, int H, bool want_tinted) {
    const Palette& pal = *st.pal;
    const Decor decor = st.style->decor;
    CardBackground out;
    if (decor == Decor::glass) {
        out.image = tinted_backdrop(st, W, H);
        // One pixel stands for the whole ground. It is read before the texture is drawn, and at
        // 55% of the height it lies below the glass strips, which end at 45% or higher up.
        const QColor sample = out.image.pixelColor(W / 2, int(std::trunc(0.55 * H)));
        Rgba opaque = rgba_of(sample);
        opaque.a = 255;
        out.text_bg = mix(opaque, OPAQUE_WHITE, 0.3);
        if (want_tinted) {
            out.tinted = out.image;
            // Assigning a QImage only shares its pixels. The copy made here keeps the tinted
            // ground without the texture painted on out.image below; other decors leave tinted
            // empty.
            out.tinted.detach();
        }
    } else {
        out.image = gradient(W, H, pal);
        QColor glow = qcolor(mix(pal.bg_top, OPAQUE_WHITE, 0.5));
        glow.setAlpha(60);
        // The rectangle is centred on the top edge, from -0.35 H to 0.35 H, so only its lower half
        // lies on the card.
        out.image = soft_glow(std::move(out.image),
                              QRectF(QPointF(-0.2 * W, -0.35 * H), QPointF(1.2 * W, 0.35 * H)),
                              glow, std::trunc(0.25 * W));
        if (decor == Decor::ink) {
            QColor wash = qcolor(mix(pal.fg, pal.bg_top, 0.72));
            wash.setAlpha(26);
            // Laid over the first glow, around the lower left corner and partly off the card.
            out.image = soft_glow(std::move(out.image),
                                  QRectF(QPointF(-0.25 * W, 0.55 * H), QPointF(0.4 * W, 1.3 * H)),
                                  wash, std::trunc(0.3 * W));
        }
    }
    // The painter starts only now because soft_glow takes the image over and returns the one to go
    // on with.
    QPainter d;
    begin(d, out.image);
    switch (decor) {
    case Decor::glass:
        glass_texture(d, W, H, st.u, pal);
        break;
    case Decor::ink:
        ink_texture(d, W, H, pal);
        break;
    case Decor::skeuo:
        paper_texture(d, W, H, pal);
        break;
    }
    // Drawn after the texture, so it covers the lower edge of the outlines.
    fill_rounded_rect(d, {2 * s, H - 4 * s, W - 2 * s, H - 1 * s}, RADIUS * s,
                      qcolor(shade(pal.bg_bottom, -0.05)));
    return out;
}

} // namespace

CardBackground card_background(const CardState& st, int W, int H, bool want_tinted) {
    return paint(st, W, H, want_tinted);
}

QImage fallback_backdrop(int w, int h, const Palette& pal) {
    // At least 2 by 2, so a state with no size yet still gets an image that can be painted and
    // enlarged.
    QImage img(std::max(2, w), std::max(2, h), QImage::Format_ARGB32_Premultiplied);
    const int iw = img.width(), ih = img.height();
    QPainter d;
    begin(d, img);
    for (int i = 0; i < 10; ++i) {
        const double y0 = std::floor(ih * i / 10.0), y1 = std::floor(ih * (i + 1) / 10.0);
        fill_rect(d, {0, y0, double(iw), y1}, qcolor(mix(pal.bg_top, pal.bg_bottom, i / 9.0)));
    }
    return img;
}

// A null capture stays null, which tinted_backdrop answers with fallback_backdrop.
QImage backdrop_from_capture(const QImage& capture) {
    if (capture.isNull())
        return {};
    // Opaque first: the blur must not see a capture's stray alpha.
    const QImage rgb = capture.convertToFormat(QImage::Format_RGB32)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return brighten(gaussian_blur(rgb, 18.0), 1.12);
}

} // namespace pindrel
