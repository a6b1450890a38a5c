// The card a note shows, on a bare window and card surface: when it is drawn, where its
// image comes from, and the window's shape it cuts.
#include "core/look/catalog.h"
#include "ui/menu/see_through.h"
#include "ui/note/card_surface.h"
#include "ui/note/note_card.h"

#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace pindrel {
namespace {

// Card states are put through NoteCard::show, whose result says whether the card was drawn or
// replaced; the checks then look at the surface, the hit areas and the window's mask. The second
// argument is the number of the backdrop, -1 for cards that have none. Before drawing a card
// without a backdrop, NoteCard asks the function given to its constructor for a finished one; the
// fixture's function counts the requests and hands out what ahead holds.
CardState state_of(const char* style_key, const char* palette_key) {
    const Style& style = style_or_default(style_key);
    CardState state;
    state.style = &style;
    state.pal = style.find_palette(palette_key);
    state.font_family = style.font;
    state.date_text = "12月21日 10:00";
    return state;
}

class NoteCardTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(340, 380);
        // Showing the window creates its native handle, which windowHandle() needs for the mask
        // checks.
        window.show();
        SeeThrough::instance().decide_for_tests(false); // the colour key and a shape
    }
    // The choice lives in a shared instance, so it is withdrawn here or it would carry over into
    // later tests.
    void TearDown() override { SeeThrough::instance().decide_for_tests(std::nullopt); }

    QWidget window{nullptr, Qt::FramelessWindowHint};
    // The window is the parent and deletes the surface, so the fixture doesn't.
    CardSurface* surface = new CardSurface(&window);
    int asked = 0;
    std::optional<CardResult> ahead; // what the fake of the cards drawn ahead holds
    NoteCard card{window, *surface, [this](const CardState&) {
                      ++asked;
                      // The exchange empties ahead, so a card is given out once and the next
                      // request gets none.
                      return std::exchange(ahead, std::nullopt);
                  }};
};

TEST_F(NoteCardTest, AStateIsDrawnOnceAndWhateverShowsOnTheCardDrawsItAgain) {
    CardState state = state_of("skeuo", "yellow");
    ASSERT_TRUE(card.show(state, -1));
    EXPECT_EQ(surface->shown().cacheKey(), card.image().cacheKey());
    EXPECT_EQ(card.buttons().size(), 4u);
    EXPECT_EQ(card.segments().size(), 2u);
    EXPECT_FALSE(card.show(state, -1)) << "the card shown is that card";
    EXPECT_EQ(card.renders(), 1);

    struct Change {
        const char* what;
        std::function<void(CardState&)> make;
    };
    // The changes pile up in one state, each compared with the card of the row before; that is why
    // the width is still 400 after the loop.
    const Change changes[] = {
        {"a hovered button", [](CardState& s) { s.hover_btn = Button::close; }},
        {"the focus ring", [](CardState& s) { s.focus_ring = true; }},
        {"a wider card", [](CardState& s) { s.w = 400; }},
        {"another palette", [](CardState& s) { s.pal = s.style->find_palette("pink"); }},
        {"the time", [](CardState& s) { s.date_text = "12月21日 10:01"; }},
    };
    int renders = 1;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.make(state);
        EXPECT_TRUE(card.show(state, -1));
        EXPECT_FALSE(card.show(state, -1));
        EXPECT_EQ(card.renders(), ++renders);
        EXPECT_EQ(surface->shown().cacheKey(), card.image().cacheKey());
    }
    EXPECT_EQ(card.image().width(), 400);
    EXPECT_FALSE(card.text_bg()) << "only glass samples the body's colour";
}

TEST_F(NoteCardTest, AGlassCardIsDrawnAgainOverEveryNewBackdropOnly) {
    CardState state = state_of("glass", "light");
    state.backdrop = fallback_backdrop(state.w, state.h, *state.pal);
    ASSERT_TRUE(card.show(state, 1));
    EXPECT_TRUE(card.text_bg());
    EXPECT_FALSE(card.show(state, 1)) << "the same backdrop";
    // The state and its image are untouched since the first call, so the number alone brings about
    // this drawing.
    EXPECT_TRUE(card.show(state, 2)) << "a backdrop made anew";
    EXPECT_EQ(card.renders(), 2);
    EXPECT_EQ(asked, 0) << "a glass card is never drawn ahead";
}

TEST_F(NoteCardTest, ACardDrawnAheadIsShownInsteadOfDrawingIt) {
    CardState state = state_of("ink", "rice");
    CardResult drawn;
    drawn.image = QImage(340, 380, QImage::Format_ARGB32_Premultiplied);
    drawn.image.fill(qRgb(1, 200, 3));
    // One button and no segments, where a card drawn here has four and two, so the counts reveal
    // which card the hit areas came from.
    drawn.buttons = {{Button::pin, 30, 60}};
    ahead = drawn;
    ASSERT_TRUE(card.show(state, -1));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(surface->shown().pixel(170, 190), qRgb(1, 200, 3));
    ASSERT_EQ(card.buttons().size(), 1u);
    EXPECT_EQ(card.buttons()[0].name, Button::pin);
    EXPECT_TRUE(card.segments().empty()) << "what the pointer hits is the card shown";
    EXPECT_EQ(window.windowHandle()->mask(), QRegion(0, 0, 340, 380))
        << "an image without the key: the whole window";

    // None ahead for the next state: drawn here, rounded corners and all.
    state.hover_btn = Button::menu;
    // The hovered button makes this a new state; without a difference show would return false and
    // ask for nothing.
    ASSERT_TRUE(card.show(state, -1));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(card.buttons().size(), 4u);
    EXPECT_FALSE(window.windowHandle()->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(window.windowHandle()->mask().contains(QPoint(170, 190)));
}

} // namespace
} // namespace pindrel
