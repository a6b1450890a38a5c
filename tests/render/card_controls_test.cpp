// Pixels of the header, the buttons, the divider, the mode switch and the grip on the
// full-size card of a 340 x 380 note.
#include "card_fixture.h"

#include <gtest/gtest.h>

using namespace pindrel;
using namespace pindrel::test;

namespace {

constexpr int W = 1020, H = 1140;

// Takes the state by value, so the backdrop is set on a copy and the caller's state stays as it
// was. The backdrop is in note units (340 x 380) while the returned card has three pixels per unit
// (1020 x 1140), which is the scale of the coordinates in these tests. A new QImage of this kind
// holds uninitialised pixels, so the fill is what makes the glass card repeatable.
QImage full(CardState st) {
    if (st.style->decor == Decor::glass) {
        st.backdrop = QImage(st.w, st.h, QImage::Format_ARGB32_Premultiplied);
        st.backdrop.fill(QColor(100, 150, 200));
    }
    return render_card_full(st).image;
}

TEST(CardHeader, DateTextAndSeal) {
    const CardState paper = card_state("skeuo", "yellow");
    const QImage p = full(paper);
    const QColor dim = hex(paper.pal->dim);
    // Other decors start the date at P(24) = 72, centred on P(22) = 66.
    EXPECT_GT(count_exact(p, QRect(72, 40, 84, 52), dim), 30);
    // Columns 0 to 65 stop short of the date's start at 72, so a date that slid left would be
    // caught here.
    EXPECT_EQ(count_exact(p, QRect(0, 20, 66, 92), dim), 0);
    EXPECT_NE(rgb_at(p, 40, 34), hex(paper.pal->accent));

    const CardState ink = card_state("ink", "rice");
    const QImage k = full(ink);
    // The seal: a 78-pixel square of accent centred on (72, 66), "记" on it.
    EXPECT_EQ(rgb_at(k, 40, 34), hex(ink.pal->accent));
    // The seal spans 33 to 111 across and 27 to 105 down. The two accent samples lie 7 pixels
    // inside opposite corners, and x = 30 lies 3 pixels outside the left edge, so together they
    // pin both place and size.
    EXPECT_EQ(rgb_at(k, 104, 98), hex(ink.pal->accent));
    EXPECT_NE(rgb_at(k, 30, 66), hex(ink.pal->accent));
    // Smoothed glyph edges blend with the ground, so only pixels of the exact colour are counted,
    // against a low threshold, instead of testing single points.
    EXPECT_GT(count_exact(k, QRect(33, 27, 79, 79), hex(ink.pal->accent_fg)), 20);
    // The date moves right of the seal, to P(54) = 162.
    EXPECT_EQ(count_exact(k, QRect(115, 20, 44, 72), hex(ink.pal->dim)), 0);
    EXPECT_GT(count_exact(k, QRect(162, 40, 100, 52), hex(ink.pal->dim)), 30);
}

// One state is changed step by step, so the order of the blocks matters. The button centres are 84
// pixels apart on row 69, and a sample at cx + 25 falls beside the glyph but inside the hover
// disc.
TEST(CardButtons, HoverDiscAndGlyphColours) {
    CardState st = card_state("skeuo", "yellow");
    const QColor dim = hex(st.pal->dim), accent = hex(st.pal->accent), hover = hex(st.pal->hover);
    const QImage idle = full(st);
    EXPECT_EQ(rgb_at(idle, 960, 69), dim);    // close glyph's crossing
    EXPECT_EQ(rgb_at(idle, 876, 69), dim);    // middle menu dot
    EXPECT_EQ(rgb_at(idle, 876, 54), dim);    // upper menu dot, P(-5) above
    EXPECT_EQ(rgb_at(idle, 792, 69), dim);    // plus
    EXPECT_EQ(rgb_at(idle, 708, 57), accent); // pin head while pinned
    EXPECT_EQ(rgb_at(idle, 708, 84), accent); // pin needle
    for (int cx : {960, 876, 792, 708})
        EXPECT_NE(rgb_at(idle, cx + 25, 69), hover) << cx;

    st.hover_btn = Button::close;
    const QImage close = full(st);
    EXPECT_EQ(rgb_at(close, 960, 69), accent);
    EXPECT_EQ(rgb_at(close, 985, 69), hover);
    // 901 is 876 + 25, the menu button's disc sample: the hover must not spill over to the
    // neighbour.
    EXPECT_NE(rgb_at(close, 901, 69), hover);

    // Only the close glyph changes colour; the others just get the disc.
    for (auto [name, cx] :
         {std::pair{Button::menu, 876}, {Button::plus, 792}, {Button::pin, 708}}) {
        st.hover_btn = name;
        const QImage img = full(st);
        EXPECT_EQ(rgb_at(img, cx + 25, 69), hover) << cx;
        EXPECT_EQ(rgb_at(img, 960, 69), dim) << cx;
        // The pin is left out because the card is still pinned here, which draws its glyph in
        // accent and not in dim.
        if (name != Button::pin) {
            EXPECT_EQ(rgb_at(img, cx, 69), dim) << cx;
        }
    }
    // Relies on the loop's last pass having left the pin as the hovered button.
    EXPECT_EQ(rgb_at(full(st), 708, 57), accent); // hovered pin keeps its colour

    st.hover_btn.reset();
    st.pinned = false;
    const QImage unpinned = full(st);
    EXPECT_EQ(rgb_at(unpinned, 708, 57), dim);
    EXPECT_EQ(rgb_at(unpinned, 708, 84), dim);
}

// The straight line fills exactly rows 134 to 136, so rows 133 and 137 must already differ. Its
// ends are bracketed the same way: 56 and 964 are on the line, 50 and 970 are past it.
TEST(CardDivider, StraightOrWavering) {
    for (const char* style : {"skeuo", "glass"}) {
        SCOPED_TRACE(style);
        const CardState st = card_state(style, "");
        const QImage img = full(st);
        const QColor line = hex(st.pal->line);
        for (int x : {56, 500, 800, 964})
            EXPECT_EQ(rgb_at(img, x, 135), line) << x;
        EXPECT_EQ(rgb_at(img, 500, 134), line);
        EXPECT_EQ(rgb_at(img, 500, 136), line);
        EXPECT_NE(rgb_at(img, 500, 133), line);
        EXPECT_NE(rgb_at(img, 500, 137), line);
        EXPECT_NE(rgb_at(img, 50, 135), line);
        EXPECT_NE(rgb_at(img, 970, 135), line);
    }
    const CardState ink = card_state("ink", "rice");
    const QImage img = full(ink);
    const QColor wave = hex(mix(ink.pal->fg, ink.pal->bg_top, 0.4));
    // Through (54, 135), (306, 129), (561, 138), (966, 132).
    for (QPoint p : {QPoint(60, 135), QPoint(306, 129), QPoint(561, 138), QPoint(960, 132)})
        EXPECT_EQ(rgb_at(img, p.x(), p.y()), wave) << p.x();
    // At x = 561 the wave runs at 138, so a pixel 6 rows higher is clear of it. A divider drawn
    // level at the right end's height of 132 would fail here.
    EXPECT_NE(rgb_at(img, 561, 132), wave);
}

TEST(CardSegments, ActiveAndIdleLooks) {
    struct Case {
        const char* style;
        NoteMode mode;
    };
    // Skeuo runs in both modes to show that the looks swap sides; glass and ink each run in one
    // mode for their own idle look.
    for (const Case& c : {Case{"skeuo", NoteMode::note}, Case{"skeuo", NoteMode::todo},
                          Case{"glass", NoteMode::note}, Case{"ink", NoteMode::todo}}) {
        SCOPED_TRACE(testing::Message() << c.style << " " << mode_name(c.mode));
        CardState st = card_state(c.style, "");
        st.mode = c.mode;
        const Palette& pal = *st.pal;
        const QImage img = full(st);
        const bool note_active = c.mode == NoteMode::note;
        // Both samples sit 45 pixels in from their segment's left edge (279 or 525), past the
        // rounded end of 39, and 10 rows below the top at 150, where the plain fill shows.
        const QPoint active = note_active ? QPoint(324, 160) : QPoint(570, 160);
        const QPoint idle = note_active ? QPoint(570, 160) : QPoint(324, 160);
        const QRect active_box = note_active ? QRect(279, 150, 217, 79) : QRect(525, 150, 217, 79);
        const QRect idle_box = note_active ? QRect(525, 150, 217, 79) : QRect(279, 150, 217, 79);

        EXPECT_EQ(rgb_at(img, active.x(), active.y()), hex(pal.accent));
        EXPECT_GT(count_exact(img, active_box, hex(pal.accent_fg)), 20); // its label
        EXPECT_GT(count_exact(img, idle_box, hex(pal.dim)), 20);
        // Semicircle ends: the radius 39 is half the height.
        EXPECT_EQ(rgb_at(img, active_box.left() + 2, 189), hex(pal.accent));
        // Row 155 is 34 above the centre row 189, where a circle of radius 39 is only about 19
        // wide to each side. The fill therefore starts about 20 pixels in, and 2 pixels in is
        // still outside; a square corner would be accent here.
        EXPECT_NE(rgb_at(img, active_box.left() + 2, 155), hex(pal.accent));

        const Decor decor = st.style->decor;
        const QColor idle_px = rgb_at(img, idle.x(), idle.y());
        // Row 151 is just inside the top edge and reads the outline, while idle_px at row 160
        // reads the fill. Glass expects white for both; the other decors expect an outline that
        // differs from the fill.
        const QColor idle_top = rgb_at(img, idle.x(), 151);
        if (decor == Decor::glass) {
            EXPECT_EQ(idle_px, QColor(255, 255, 255));
            EXPECT_EQ(idle_top, QColor(255, 255, 255));
        } else if (decor == Decor::ink) {
            EXPECT_EQ(idle_top, hex(mix(pal.fg, pal.bg_top, 0.45)));
            EXPECT_NE(idle_px, hex(mix(pal.fg, pal.bg_top, 0.45)));
            EXPECT_NE(idle_px, hex(pal.accent));
        } else {
            EXPECT_EQ(idle_px, hex(mix(pal.bg_top, pal.bg_bottom, 0.5)));
            EXPECT_EQ(idle_top, hex(mix(pal.line, OPAQUE_WHITE, 0.5)));
        }
    }
}

TEST(CardGrip, ThreeDotsRisingToTheRight) {
    const CardState st = card_state("skeuo", "green");
    const QImage img = full(st);
    const QColor dim = hex(st.pal->dim);
    for (QPoint p : {QPoint(939, 1113), QPoint(957, 1095), QPoint(975, 1077)})
        EXPECT_EQ(rgb_at(img, p.x(), p.y()), dim) << p.x();
    // (948, 1104) is midway between the first two dots, which shows they are separate and not a
    // stroke. (975, 1113) is the lower right corner, which a grip filled as a triangle would
    // cover.
    EXPECT_NE(rgb_at(img, 948, 1104), dim);
    EXPECT_NE(rgb_at(img, 975, 1113), dim);
}

} // namespace
