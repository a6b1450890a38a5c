#include "render/card/card_renderer.h"

#include "core/look/colour.h"
#include "render/card/card_background.h"
#include "render/card/card_downsample.h"
#include "render/draw/draw.h"
#include "render/draw/image_font.h"
#include "render/draw/qt_colour.h"
#include "render/draw/raster.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pindrel {

namespace {

constexpr double s = SCALE;
const QColor WHITE(255, 255, 255);

QString qstr(const std::string& text) {
    return QString::fromStdString(text);
}

// One render's fixed values. Shapes given with alpha are drawn opaque (see
// card_background.cpp): the card is opaque beneath them and the mask sets the alpha.
struct Card {
    const CardState& st;
    const Palette& pal;
    Decor decor;
    int W, H;
    int P(double v) const { return Pn(v, st.u, s); }
};

void paint_header_text(QPainter& d, const Card& c) {
    const QFont& font =
        image_font(c.st.font_family, int(std::trunc(c.st.style->header_px * c.st.u * s)));
    const QString date = qstr(c.st.date_text);
    if (c.decor == Decor::ink) {
        const double sx = c.P(24), sy = c.P(22), half = c.P(26) / 2.0;
        fill_rounded_rect(d, {sx - half, sy - half, sx + half, sy + half}, c.P(4),
                          qcolor(c.pal.accent));
        const QFont& seal = image_font("楷体", int(std::trunc(11 * c.st.u * s)));
        txt_center(d, sx, sy, QStringLiteral("记"), seal, qcolor(c.pal.accent_fg));
        txt_left(d, c.P(54), sy, date, font, qcolor(c.pal.dim));
    } else {
        txt_left(d, c.P(24), c.P(22), date, font, qcolor(c.pal.dim));
    }
}

void paint_button(QPainter& d, const Card& c, Button name, double cx, double cy) {
    const bool hovered = c.st.hover_btn && *c.st.hover_btn == name;
    const double rr = std::trunc(11 * c.st.u * s);
    if (hovered) {
        const Box disc{cx - rr, cy - rr, cx + rr, cy + rr};
        if (c.decor == Decor::glass) {
            // (255, 255, 255, 120) filled, (255, 255, 255, 180) outlined: white once masked.
            fill_ellipse(d, disc, WHITE);
            outline_ellipse(d, disc, WHITE, 1 * s);
        } else {
            fill_ellipse(d, disc, qcolor(c.pal.hover));
        }
    }
    QColor colour = qcolor(c.pal.dim);
    if (name == Button::pin && c.st.pinned)
        colour = qcolor(c.pal.accent);
    if (name == Button::close && hovered)
        colour = qcolor(c.pal.accent);
    const double lw = std::max(1.0, std::trunc(1.5 * c.st.u * s));
    auto P = [&c](double v) { return double(c.P(v)); };
    switch (name) {
    case Button::pin:
        fill_ellipse(d, {cx - P(4), cy - P(8), cx + P(4), cy}, colour);
        line(d, {cx, cy + P(1)}, {cx, cy + P(7)}, colour, lw);
        break;
    case Button::plus:
        line(d, {cx - P(5.5), cy}, {cx + P(5.5), cy}, colour, lw);
        line(d, {cx, cy - P(5.5)}, {cx, cy + P(5.5)}, colour, lw);
        break;
    case Button::menu:
        for (const double dy : {-5.0, 0.0, 5.0})
            fill_ellipse(d, {cx - P(1.3), cy + P(dy) - P(1.3), cx + P(1.3), cy + P(dy) + P(1.3)},
                         colour);
        break;
    case Button::close:
        line(d, {cx - P(4.5), cy - P(4.5)}, {cx + P(4.5), cy + P(4.5)}, colour, lw);
        line(d, {cx + P(4.5), cy - P(4.5)}, {cx - P(4.5), cy + P(4.5)}, colour, lw);
        break;
    }
    if (c.st.focus_control == control_of(name))
        outline_ellipse(d, {cx - rr, cy - rr, cx + rr, cy + rr}, qcolor(c.pal.fg),
                        int(std::max(1.0, std::trunc(1.5 * c.st.u * s))));
}

std::vector<CardButton> button_table(const Card& c) {
    std::vector<CardButton> table;
    int k = 0;
    for (const Button name : {Button::close, Button::menu, Button::plus, Button::pin})
        table.push_back({name, c.W - c.P(20) - k++ * c.P(28), c.P(23)});
    return table;
}

void paint_divider(QPainter& d, const Card& c) {
    if (c.decor == Decor::ink) {
        const std::vector<QPointF> wave{{double(c.P(18)), double(c.P(45))},
                                        {std::trunc(0.3 * c.W), double(c.P(43))},
                                        {std::trunc(0.55 * c.W), double(c.P(46))},
                                        {double(c.W - c.P(18)), double(c.P(44))}};
        polyline(d, wave, qcolor(mix(c.pal.fg, c.pal.bg_top, 0.4)), 1 * s);
    } else {
        line(d, {double(c.P(18)), double(c.P(45))}, {double(c.W - c.P(18)), double(c.P(45))},
             qcolor(c.pal.line), 1 * s);
    }
}

std::vector<CardSegment> segment_table(const Card& c) {
    const double seg_w = std::trunc(72 * c.st.u * s), gap = std::trunc(10 * c.st.u * s);
    const double sx = (c.W - (2 * seg_w + gap)) / 2;
    const double y0 = std::trunc(SEG_Y * c.st.u * s), y1 = std::trunc((SEG_Y + SEG_H) * c.st.u * s);
    return {{NoteMode::note, sx, y0, sx + seg_w, y1},
            {NoteMode::todo, sx + seg_w + gap, y0, sx + 2 * seg_w + gap, y1}};
}

void paint_segments(QPainter& d, const Card& c, const std::vector<CardSegment>& segments) {
    const QFont& font =
        image_font(c.st.font_family, int(std::trunc(c.st.style->header_px * c.st.u * s)));
    const double radius = std::trunc(13 * c.st.u * s);
    for (const CardSegment& seg : segments) {
        const Box box{seg.left, seg.top, seg.right, seg.bottom};
        const bool active = c.st.mode == seg.mode;
        QColor label = qcolor(c.pal.dim);
        if (active) {
            fill_rounded_rect(d, box, radius, qcolor(c.pal.accent));
            label = qcolor(c.pal.accent_fg);
        } else if (c.decor == Decor::glass) {
            // (255, 255, 255, 90) filled, (255, 255, 255, 160) outlined: white once masked.
            fill_rounded_rect(d, box, radius, WHITE);
            outline_rounded_rect(d, box, radius, WHITE, 1 * s);
        } else if (c.decor == Decor::ink) {
            outline_rounded_rect(d, box, radius, qcolor(mix(c.pal.fg, c.pal.bg_top, 0.45)), 1 * s);
        } else {
            fill_rounded_rect(d, box, radius, qcolor(mix(c.pal.bg_top, c.pal.bg_bottom, 0.5)));
            outline_rounded_rect(d, box, radius, qcolor(mix(c.pal.line, OPAQUE_WHITE, 0.5)), 1 * s);
        }
        txt_center(d, (seg.left + seg.right) / 2, (seg.top + seg.bottom) / 2,
                   seg.mode == NoteMode::note ? QStringLiteral("便签") : QStringLiteral("待办"),
                   font, label);
        if (c.st.focus_control == control_of(seg.mode))
            outline_rounded_rect(d, box, radius, qcolor(c.pal.fg),
                                 int(std::max(1.0, std::trunc(1.5 * c.st.u * s))));
    }
}

void paint_grip(QPainter& d, const Card& c) {
    const double gx = c.W - c.P(18), gy = c.H - c.P(18), dot = c.P(1.5);
    for (int i = 0; i < 3; ++i) {
        const double x = gx - c.P(9) + i * c.P(6), y = gy + c.P(9) - i * c.P(6);
        fill_ellipse(d, {x - dot, y - dot, x + dot, y + dot}, qcolor(c.pal.dim));
    }
}

// The rounded outline decides the alpha alone: 255 inside, 0 outside. The box reaches one
// pixel past the right and bottom edges. The card is opaque before the mask, so only the
// rows through the corners need work: each row's covered span, as the fill would paint it.
// `img` holds the top rows of a card `H` rows high (all of them, or a band of its top).
void apply_mask(QImage& img, int H) {
    const int W = img.width(), rows = std::min(H, img.height());
    const Box card{0, 0, double(W), double(H)};
    for (int y = 0; y < rows; ++y) {
        int x0 = 0, x1 = -1;
        if (rounded_rect_span(card, RADIUS * s, y, x0, x1)) {
            x0 = std::max(x0, 0);
            x1 = std::min(x1, W - 1);
        }
        if (x0 > x1)
            x0 = W; // nothing covered: the whole row goes
        if (x0 == 0 && x1 == W - 1)
            continue;
        auto* px = reinterpret_cast<QRgb*>(img.scanLine(y));
        std::fill(px, px + std::min(x0, W), 0u);
        if (x1 + 1 < W)
            std::fill(px + std::max(x1 + 1, 0), px + W, 0u);
    }
}

void dump_backdrop(const QImage& tinted) {
    const char* path = std::getenv("PINDREL_DEBUG_CARD");
    if (path == nullptr || *path == '\0')
        return;
    // A diagnostic aid only: a path that cannot be written is left alone.
    (void)tinted.save(QString::fromLocal8Bit(path));
}

bool dump_wanted() {
    const char* path = std::getenv("PINDREL_DEBUG_CARD");
    return path != nullptr && *path != '\0';
}

// A state without style or palette draws the fall-backs rather than crashing.
const CardState& complete(const CardState& state, CardState& fixed) {
    if (state.style != nullptr && state.pal != nullptr)
        return state;
    fixed = state;
    if (fixed.style == nullptr)
        fixed.style = &style_or_default("");
    if (fixed.pal == nullptr)
        fixed.pal = &fixed.style->palettes.front().second;
    return fixed;
}

Card card_of(const CardState& st) {
    return {st, *st.pal, st.style->decor, std::max(8, int(std::trunc(st.w * s))),
            std::max(8, int(std::trunc(st.h * s)))};
}

// Everything drawn over the background, in place on `img`: the whole card or its top rows.
void paint_face(QImage& img, const Card& c, CardResult& out) {
    QPainter d;
    begin_replace_painter(d, img);
    paint_header_text(d, c);
    out.buttons = button_table(c);
    for (const CardButton& b : out.buttons)
        paint_button(d, c, b.name, b.cx, b.cy);
    paint_divider(d, c);
    out.segments = segment_table(c);
    paint_segments(d, c, out.segments);
    paint_grip(d, c);
    if (c.st.focus_ring)
        outline_rounded_rect(d, {2 * s, 2 * s, c.W - 2 * s, c.H - 2 * s}, RADIUS * s,
                             qcolor(c.pal.accent), 2 * s);
}

// The full card painted from scratch; `top_rows` > 0 also hands back that many rows of
// the background's top, before anything is drawn over them.
CardResult render_full(const Card& c, int top_rows = 0, QImage* top = nullptr) {
    CardResult out;
    const bool glass = c.decor == Decor::glass;
    CardBackground bg = card_background(c.st, c.W, c.H, glass && dump_wanted());
    if (glass) {
        dump_backdrop(bg.tinted);
        out.text_bg = bg.text_bg;
    }
    if (top != nullptr)
        // Opaque, so kept without the alpha byte; converting back restores it exactly.
        *top = bg.image.copy(0, 0, c.W, top_rows).convertToFormat(QImage::Format_RGB888);
    QImage img = std::move(bg.image);
    paint_face(img, c, out);
    apply_mask(img, c.H);
    out.image = img;
    return out;
}

// The last image row a hover or a new minute can change: the buttons' discs with their
// outlines and a pixel to spare for rounding, and the date, whose glyphs stay within a
// font size of their centre line.
int header_last_row(const Card& c) {
    const int buttons = c.P(23) + int(std::trunc(11 * c.st.u * s) + 2 * s) + 2;
    const int date = c.P(22) + int(std::trunc(c.st.style->header_px * c.st.u * s));
    return std::min(c.H - 1, std::max(buttons, date));
}

// Everything the card depends on but the hovered button and the date: a card that
// matches in this differs from a kept one in its header rows alone.
std::string card_key(const Card& c, int tw, int th) {
    std::string key;
    auto add = [&key](const std::string& part) {
        key += part;
        key += '\0';
    };
    add(c.st.font_family);
    for (const Rgba colour : {c.pal.bg_top, c.pal.bg_bottom, c.pal.fg, c.pal.dim, c.pal.accent,
                              c.pal.accent_fg, c.pal.line, c.pal.hover})
        key.append({char(colour.r), char(colour.g), char(colour.b), char(colour.a)});
    for (const int n : {c.st.style->header_px, c.W, c.H, tw, th})
        add(std::to_string(n));
    key += char('0' + int(c.decor));
    key += char('0' + int(c.st.mode));
    key.append(reinterpret_cast<const char*>(&c.st.u), sizeof c.st.u);
    // The backdrop by its identity, so a new capture misses.
    const qint64 backdrop = c.decor == Decor::glass ? c.st.backdrop.cacheKey() : 0;
    key.append(reinterpret_cast<const char*>(&backdrop), sizeof backdrop);
    key += c.st.pinned ? 'p' : '-';
    key += c.st.focus_ring ? 'f' : '-';
    key += c.st.focus_control ? char('0' + int(*c.st.focus_control)) : '-';
    return key;
}

using Kept = KeptCard;

// A handful of notes hovered in turn. A card drawn ahead on a worker lands here too, so
// the first hover over that note redraws its header only; the lock keeps one render with
// the kept cards at a time.
constexpr std::size_t KEEP = 3;
std::list<Kept>& kept() {
    static std::list<Kept> entries;
    return entries;
}
std::mutex& kept_lock() {
    static std::mutex lock;
    return lock;
}

} // namespace

bool same_card(const CardState& a, const CardState& b) {
    return a.w == b.w && a.h == b.h && a.dpr == b.dpr && a.style == b.style && a.pal == b.pal &&
           a.font_family == b.font_family && a.u == b.u && a.hover_btn == b.hover_btn &&
           a.focus_ring == b.focus_ring && a.focus_control == b.focus_control && a.mode == b.mode &&
           a.pinned == b.pinned && a.date_text == b.date_text;
}

CardResult render_card_full(const CardState& state) {
    CardState fixed;
    return render_full(card_of(complete(state, fixed)));
}

namespace {

// The sizes a render of `st` works at. On a high-density screen the card is shrunk to the
// physical pixels only, so it stays as sharp as the screen; the tables keep their
// image-pixel units.
struct Sizes {
    double dpr;
    int tw, th;
    std::optional<HeaderBand> band; // none: nothing is kept for the card
};

Sizes sizes_of(const Card& c) {
    Sizes z;
    z.dpr = c.st.dpr > 1.0 ? c.st.dpr : 1.0;
    z.tw = std::max(1, int(std::lround(c.st.w * z.dpr)));
    z.th = std::max(1, int(std::lround(c.st.h * z.dpr)));
    if (c.st.reuse_background && !dump_wanted())
        z.band = header_band(c.H, z.th, header_last_row(c));
    return z;
}

// What a card kept for `state` is: its width in image pixels, its sizes and its key;
// an empty key when none is kept for it.
struct KeptShape {
    int W;
    Sizes z;
    std::string key;
};

KeptShape kept_shape(const CardState& state) {
    CardState fixed;
    const Card c = card_of(complete(state, fixed));
    const Sizes z = sizes_of(c);
    return {c.W, z, z.band && c.decor != Decor::glass ? card_key(c, z.tw, z.th) : std::string()};
}

} // namespace

std::string kept_key(const CardState& state) {
    return kept_shape(state).key;
}

std::optional<KeptCard> kept_card(const CardState& state) {
    const std::string key = kept_key(state);
    if (key.empty())
        return std::nullopt;
    const std::lock_guard<std::mutex> hold(kept_lock());
    for (const Kept& e : kept())
        if (e.key == key)
            return e;
    return std::nullopt;
}

bool card_is_kept(const CardState& state) {
    return kept_card(state).has_value(); // a copy shares the images: no pixels are copied
}

void forget_kept_cards() {
    const std::lock_guard<std::mutex> hold(kept_lock());
    kept().clear();
}

bool keep_card(const CardState& state, KeptCard card) {
    const KeptShape kept_as = kept_shape(state);
    const Sizes& z = kept_as.z;
    if (kept_as.key.empty() || card.key != kept_as.key)
        return false;
    // The kept path trusts these sizes; anything else would draw out of bounds.
    if (card.top.format() != QImage::Format_RGB888 || card.top.width() != kept_as.W ||
        card.top.height() != z.band->rows || card.small.width() != z.tw ||
        card.small.height() != z.th || card.small.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    card.small.setDevicePixelRatio(z.dpr);
    const std::lock_guard<std::mutex> hold(kept_lock());
    auto& entries = kept();
    entries.remove_if([&](const Kept& e) { return e.key == card.key; });
    entries.push_front(std::move(card));
    if (entries.size() > KEEP)
        entries.pop_back();
    return true;
}

CardResult render_card(const CardState& state) {
    CardState fixed;
    const CardState& st = complete(state, fixed);
    const Card c = card_of(st);
    const Sizes z = sizes_of(c);
    const double dpr = z.dpr;
    const int tw = z.tw, th = z.th;
    const std::optional<HeaderBand>& band = z.band;
    if (!band) {
        CardResult out = render_full(c);
        out.image = lanczos_resize(out.image, tw, th);
        out.image.setDevicePixelRatio(dpr);
        return out;
    }
    const std::lock_guard<std::mutex> hold(kept_lock());
    const std::string key = card_key(c, tw, th);
    const std::optional<Button> hover = st.hover_btn;
    auto& entries = kept();
    const auto it =
        std::find_if(entries.begin(), entries.end(), [&](const Kept& e) { return e.key == key; });
    if (it == entries.end()) {
        Kept e{key, {}, {}, hover, st.date_text, {}};
        CardResult out = render_full(c, band->rows, &e.top);
        e.small = lanczos_resize(out.image, tw, th);
        e.small.setDevicePixelRatio(dpr);
        e.text_bg = out.text_bg;
        out.image = e.small;
        entries.push_front(std::move(e));
        if (entries.size() > KEEP)
            entries.pop_back();
        return out;
    }
    entries.splice(entries.begin(), entries, it);
    Kept& e = entries.front();
    CardResult out;
    out.text_bg = e.text_bg;
    if (e.hover == hover && e.date == st.date_text) {
        out.buttons = button_table(c);
        out.segments = segment_table(c);
    } else {
        QImage top = e.top.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        paint_face(top, c, out);
        apply_mask(top, c.H);
        e.small = shrink_header(e.small, top, tw, *band);
        e.small.setDevicePixelRatio(dpr);
        e.hover = hover;
        e.date = st.date_text;
    }
    out.image = e.small;
    return out;
}

} // namespace pindrel
