// Renders reuse the background and redo only the changed rows of the downsample; what is
// shown must be exactly what a render from scratch shows.
#include "card_fixture.h"

#include <functional>
#include <gtest/gtest.h>

using namespace pindrel;
using namespace pindrel::test;

namespace {

QImage filled(int w, int h, QColor colour) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(colour);
    return img;
}

TEST(CardCache, ReusedBackgroundShowsTheSameCard) {
    for (const char* style : {"skeuo", "glass", "ink"}) {
        SCOPED_TRACE(style);
        CardState st = card_state(style, "");
        st.backdrop = filled(340, 380, QColor(90, 60, 30));
        // Fill the cache with a hovered, focused card, then change everything the
        // header draws: nothing of the first card may stay behind.
        st.hover_btn = Button::close;
        st.focus_ring = true;
        render_card(st);
        render_card(st);
        st.hover_btn = Button::menu;
        st.focus_ring = false;
        st.mode = NoteMode::todo;
        st.pinned = false;
        st.date_text = "12月31日 23:59";
        const CardResult cached = render_card(st);
        st.reuse_background = false;
        const CardResult fresh = render_card(st);
        EXPECT_EQ(cached.image, fresh.image);
        EXPECT_EQ(cached.text_bg, fresh.text_bg);
        const QImage fresh_full = render_card_full(st).image;
        st.reuse_background = true;
        EXPECT_EQ(render_card_full(st).image, fresh_full);
    }
}

TEST(CardCache, NewCaptureOrPaletteIsNotServedFromTheCache) {
    CardState st = card_state("glass", "light");
    st.backdrop = filled(340, 380, QColor(90, 60, 30));
    const CardResult first = render_card_full(st);
    st.backdrop = filled(340, 380, QColor(30, 60, 90)); // same size, new capture
    const CardResult second = render_card_full(st);
    EXPECT_NE(rgb_at(first.image, 510, 627), rgb_at(second.image, 510, 627));
    EXPECT_NE(first.text_bg, second.text_bg);

    st.pal = st.style->find_palette("dusk");
    const CardResult dusk = render_card_full(st);
    EXPECT_NE(rgb_at(second.image, 510, 627), rgb_at(dusk.image, 510, 627));
}

TEST(CardCache, RowsRedoneAfterEachChangeMatchAWholeRender) {
    struct Case {
        const char* style;
        int w, h;
        double dpr;
    };
    // Whole, half-whole and other ratios redo the top rows; at 381 x 3 rows over 476
    // the sampling grid never repeats within the card, so it is shrunk whole.
    for (const Case& c :
         {Case{"skeuo", 340, 380, 1.0}, Case{"ink", 341, 231, 2.0}, Case{"glass", 800, 600, 1.0},
          Case{"skeuo", 340, 380, 1.25}, Case{"ink", 300, 400, 1.5}, Case{"glass", 340, 380, 1.75},
          Case{"skeuo", 340, 381, 1.25}}) {
        SCOPED_TRACE(testing::Message() << c.style << " " << c.w << "x" << c.h << " @" << c.dpr);
        CardState st = card_state(c.style, "", c.w, c.h);
        st.dpr = c.dpr;
        st.backdrop = filled(c.w, c.h, QColor(90, 60, 30));
        const std::vector<std::function<void(CardState&)>> steps = {
            [](CardState&) {},
            [](CardState& s) { s.hover_btn = Button::close; },
            [](CardState& s) { s.hover_btn = Button::pin; },
            [](CardState&) {}, // nothing changed at all
            [](CardState& s) { s.hover_btn.reset(); },
            [](CardState& s) { s.focus_ring = true; },
            [](CardState& s) { s.hover_btn = Button::menu; }, // a hover right after a focus change
            [](CardState& s) { s.focus_ring = false; },       // back to a card kept with no hover
            [](CardState& s) { s.mode = NoteMode::todo; },
            [](CardState& s) { s.date_text = "01月02日 03:04"; },
            [](CardState& s) {
                s.date_text = "11月12日 13:14";
                s.hover_btn = Button::plus;
            },
            [](CardState& s) {
                s.mode = NoteMode::note;
            }, // a kept card with another hover and date
        };
        int i = 0;
        for (const auto& step : steps) {
            step(st);
            st.reuse_background = true;
            const QImage reused = render_card(st).image;
            st.reuse_background = false;
            EXPECT_EQ(reused, render_card(st).image) << "step " << i;
            ++i;
        }
    }
}

} // namespace
