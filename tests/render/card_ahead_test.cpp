// Cards drawn on worker threads: the very image the GUI thread would draw, handed over
// only for the state they were started with.
#include "card_fixture.h"
#include "core/os/thread_cache.h"
#include "render/card/card_ahead.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace pindrel;
using namespace pindrel::test;

namespace {

TEST(CardAhead, HandsOverTheCardOfItsOwnStateOnly) {
    for (const char* style : {"skeuo", "ink"}) {
        SCOPED_TRACE(style);
        CardState st = card_state(style, "");
        st.reuse_background = false;
        const CardResult here = render_card(st);

        CardAhead same(st);
        const std::optional<CardResult> ahead = same.take(st);
        ASSERT_TRUE(ahead.has_value());
        EXPECT_EQ(ahead->image, here.image);
        ASSERT_EQ(ahead->buttons.size(), here.buttons.size());
        for (std::size_t i = 0; i < here.buttons.size(); ++i)
            EXPECT_EQ(ahead->buttons[i].cx, here.buttons[i].cx);
        EXPECT_EQ(ahead->segments.size(), here.segments.size());
        EXPECT_FALSE(same.take(st).has_value()) << "a card is handed over once";

        // Anything the card shows differing: the caller draws its own.
        struct Change {
            const char* what;
            void (*apply)(CardState&);
        };
        const Change changes[] = {
            {"date", [](CardState& s) { s.date_text = "12月31日 23:59"; }},
            {"width", [](CardState& s) { s.w += 1; }},
            {"density", [](CardState& s) { s.dpr = 2.0; }},
            {"mode", [](CardState& s) { s.mode = NoteMode::todo; }},
            {"pin", [](CardState& s) { s.pinned = !s.pinned; }},
            {"hover", [](CardState& s) { s.hover_btn = Button::close; }},
            {"font", [](CardState& s) { s.font_family = "宋体"; }},
        };
        for (const Change& change : changes) {
            CardState other = st;
            change.apply(other);
            CardAhead ahead_of_st(st);
            EXPECT_FALSE(ahead_of_st.take(other).has_value()) << change.what;
        }
    }
}

// Several threads drawing at once (a card ahead while the GUI thread draws another)
// draw exactly what one thread draws alone.
TEST(CardAhead, CardsDrawnAtOnceOnSeveralThreadsMatchOneAfterAnother) {
    std::vector<CardState> states;
    for (const char* style : {"skeuo", "ink"})
        for (const int w : {340, 420})
            for (const std::optional<Button> hover :
                 {std::optional<Button>(), std::optional(Button::menu)}) {
                CardState st = card_state(style, "", w, 380);
                st.hover_btn = hover;
                // Half of them skip the kept cards and so draw truly side by side.
                st.reuse_background = hover.has_value();
                states.push_back(st);
            }
    std::vector<QImage> alone;
    for (const CardState& st : states)
        alone.push_back(render_card(st).image);

    std::vector<QImage> together(states.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < states.size(); ++i)
        threads.emplace_back([&, i] {
            // As every thread that draws: its caches go before the thread.
            const platform::ThreadCachesScope caches;
            together[i] = render_card(states[i]).image;
        });
    for (std::thread& t : threads)
        t.join();
    for (std::size_t i = 0; i < states.size(); ++i)
        EXPECT_EQ(together[i], alone[i]) << "card " << i;
}

} // namespace
