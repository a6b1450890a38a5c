// A note's look from its record and the settings, and the card it shows: no window needed.
#include "render/card/note_look.h"

#include <gtest/gtest.h>

using namespace pindrel;

namespace {

// An empty set rather than a null pointer: the default settings do carry a font list, it just
// holds no family. It lives at namespace scope because settings() hands out its address.
const QSet<QString> NO_FONTS;

// The pointer is passed on as it is, so a set given by a test has to outlive the settings built
// from it.
LookSettings settings(const std::string& style, const std::string& colour,
                      const std::string& font = "auto", const QSet<QString>* fonts = &NO_FONTS) {
    return {style, colour, font, fonts};
}

// The style is settled first and the colour is then judged against that style's palettes. So a
// record with only "ink" does not keep the settings' dusk but ends at rice, and skeuo with an
// unknown colour ends at yellow.
TEST(NoteLook, TheRecordsChoiceWinsWhereTheCatalogHasIt) {
    struct Case {
        const char* record;
        const char* style_key;
        const char* colour;
    };
    // Settings: glass, dusk.
    const Case cases[] = {
        {R"({"style": "ink", "color": "jade"})", "ink", "jade"},
        {R"({})", "glass", "dusk"},                                     // the settings fill in
        {R"({"color": "light"})", "glass", "light"},                    // a colour of that style
        {R"({"style": "ink"})", "ink", "rice"},                         // dusk is no ink palette
        {R"({"style": "nonesuch", "color": "pink"})", "skeuo", "pink"}, // the fall-back style
        {R"({"style": "skeuo", "color": "nonesuch"})", "skeuo", "yellow"},
        {R"({"style": 7, "color": null})", "glass", "dusk"}, // fields of the wrong type
    };
    for (const Case& c : cases) {
        const NoteLook look = look_of(settings("glass", "dusk"), Json::parse(c.record));
        EXPECT_EQ(look.style_key, c.style_key) << c.record;
        EXPECT_EQ(look.style, find_style(c.style_key)) << c.record;
        EXPECT_EQ(look.colour, c.colour) << c.record;
        // Without this the next check could pass with null on both sides, for a colour the style
        // does not have.
        ASSERT_NE(look.palette, nullptr) << c.record;
        EXPECT_EQ(look.palette, look.style->find_palette(c.colour)) << c.record;
    }
}

TEST(NoteLook, TheChosenFamilyOnlyWhereThisMachineCanDrawIt) {
    const Style& ink = *find_style("ink");
    const QSet<QString> fonts = {QStringLiteral("黑体")};
    EXPECT_EQ(font_family_of(settings("ink", "rice", "黑体", &fonts), ink), "黑体");
    EXPECT_EQ(font_family_of(settings("ink", "rice", "auto", &fonts), ink), ink.font);
    EXPECT_EQ(font_family_of(settings("ink", "rice", "华文行楷", &fonts), ink), ink.font);
    // The same family was accepted above. With no set at all, no family counts as drawable and the
    // style's own font is used.
    EXPECT_EQ(font_family_of(settings("ink", "rice", "黑体", nullptr), ink), ink.font);
}

TEST(NoteLook, TheScaleGrowsWithTheWidthWithinBounds) {
    EXPECT_DOUBLE_EQ(ui_scale_for(340), 1.0); // the width a new note opens at
    // Holds the scale of the previous width, so the loop shows the scale never shrinks as the note
    // widens. Equal neighbours are allowed, since the scale is flat once it meets a bound.
    double before = 0;
    for (int w = 0; w <= 2000; w += 10) {
        const double u = ui_scale_for(w);
        EXPECT_GE(u, before) << w;
        EXPECT_GE(u, 0.75) << w;
        EXPECT_LE(u, 1.4) << w;
        before = u;
    }
    // The loop would also pass if the scale stopped short of its bounds; these two show that both
    // are reached.
    EXPECT_DOUBLE_EQ(ui_scale_for(0), 0.75);
    EXPECT_DOUBLE_EQ(ui_scale_for(2000), 1.4);
}

TEST(NoteLook, TheCardShowsTheRecordAtItsSize) {
    const QSet<QString> fonts = {QStringLiteral("黑体")};
    // Settings and record disagree on the style on purpose: the card has to show the ink of the
    // look, not the skeuo of the settings.
    const LookSettings s = settings("skeuo", "yellow", "黑体", &fonts);
    const Json record = Json::parse(R"({"style": "ink", "mode": "todo", "pinned": false})");
    const NoteLook look = look_of(s, record);
    // Single-digit month, day, hour and minute show the zero padding in the date text, and the 30
    // seconds must not appear in it.
    const QDateTime now(QDate(2024, 3, 5), QTime(9, 7, 30));
    const CardState state = card_state_of(s, record, look, QSize(476, 300), 2.0, now);
    EXPECT_EQ(state.w, 476);
    EXPECT_EQ(state.h, 300);
    EXPECT_DOUBLE_EQ(state.dpr, 2.0);
    EXPECT_EQ(state.style, look.style);
    EXPECT_EQ(state.pal, look.palette);
    EXPECT_EQ(state.font_family, "黑体");
    // The scale comes from the width of 476 alone; the pixel ratio of 2.0 does not enter into it.
    EXPECT_DOUBLE_EQ(state.u, ui_scale_for(476));
    EXPECT_EQ(state.mode, NoteMode::todo);
    EXPECT_FALSE(state.pinned);
    EXPECT_EQ(state.date_text, "03月05日 09:07");
    EXPECT_FALSE(state.hover_btn);
    EXPECT_FALSE(state.focus_ring);

    // A record without the keys: a pinned text note.
    const CardState plain =
        card_state_of(s, Json::object(), look_of(s, Json::object()), QSize(340, 380), 1.0, now);
    EXPECT_EQ(plain.mode, NoteMode::note);
    EXPECT_TRUE(plain.pinned);
    EXPECT_EQ(plain.style, find_style("skeuo"));
}

} // namespace
