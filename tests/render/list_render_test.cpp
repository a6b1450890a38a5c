/*
 * Checks the image drawn for a list row and the two conversions that prepare its data: text marks
 * and time labels. The drawing tests start from the one state row() builds and compare rendered
 * images in memory, so no window is shown. The conversion tests need no image and use a fixed
 * "now", which keeps them independent of the clock.
 */
#include "render/list/list_renderer.h"

#include "core/look/catalog.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace pindrel;

namespace {

ListRowState row() {
    const Style& style = style_or_default("skeuo");
    ListRowState s;
    s.title = QStringLiteral("Shopping list");
    s.when = QStringLiteral("18:30");
    s.pal = style.find_palette(style.first_palette_key());
    s.note_palette = s.pal;
    s.font_family = style.font;
    return s;
}

TEST(ListRender, SizeFollowsWidthScaleAndPixelRatio) {
    for (const double dpr : {1.0, 1.5, 2.0}) {
        ListRowState s = row();
        s.dpr = dpr;
        const QImage img = render_list_row(s);
        // row() sets no width, so 360 is the default one; at a ratio of 1.5 the image must be 540
        // pixels wide.
        EXPECT_EQ(img.width(), std::lround(360 * dpr));
        EXPECT_EQ(img.height(), std::lround(LIST_ROW_H * dpr));
        EXPECT_EQ(img.devicePixelRatio(), dpr);
    }
    EXPECT_GT(list_row_height(1.5), LIST_ROW_H);
}

TEST(ListRender, EachPartOfTheStateShows) {
    const QImage plain = render_list_row(row());
    // Each change gets a fresh row(), so changes never add up and a differing image comes from
    // that one change.
    const auto changed = [&](auto change) {
        ListRowState s = row();
        change(s);
        return render_list_row(s) != plain;
    };
    EXPECT_TRUE(changed([](ListRowState& s) { s.selected = true; }));
    EXPECT_TRUE(changed([](ListRowState& s) { s.closed = true; }));
    EXPECT_TRUE(changed([](ListRowState& s) { s.title_marks = {{0, 4}}; }));
    EXPECT_TRUE(changed([](ListRowState& s) { s.detail = QStringLiteral("milk"); }));
    EXPECT_TRUE(changed([](ListRowState& s) { s.note_decor = Decor::ink; }));
    // Only note_palette changes while pal stays, so the row must draw something in the note's own
    // colours.
    EXPECT_TRUE(changed([](ListRowState& s) {
        const Style& ink = style_or_default("ink");
        s.note_palette = ink.find_palette(ink.first_palette_key());
    }));
    // A mark past the end of what is shown draws nothing.
    EXPECT_FALSE(changed([](ListRowState& s) { s.title_marks = {{40, 44}}; }));
    // Opaque everywhere: the window shows nothing through it.
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            ASSERT_EQ(qAlpha(plain.pixel(x, y)), 255) << x << "," << y;
}

TEST(ListRender, MarksAndTimesAreConverted) {
    // Marks go in as UTF-8 byte ranges with the end excluded and come out in UTF-16 units: the two
    // Chinese characters fill bytes 1 to 7 but units 1 to 3.
    EXPECT_EQ(utf16_marks("a微信b", {{1, 7}}), (TextMarks{{1, 3}}));
    // The emoji is four bytes but a surrogate pair in UTF-16, so x moves from 4 to 2.
    EXPECT_EQ(utf16_marks("😀x", {{4, 5}}), (TextMarks{{2, 3}}));
    // An end past the text is cut to its length; a range starting past it is dropped.
    EXPECT_EQ(utf16_marks("ab", {{1, 9}, {3, 4}}), (TextMarks{{1, 2}}));
    const QDateTime now(QDate(2027, 1, 4), QTime(20, 0), Qt::OffsetFromUTC, 8 * 3600);
    const QDateTime utc(QDate(2027, 1, 4), QTime(10, 30), Qt::UTC);
    // 10:30 UTC is 18:30 at now's offset of eight hours, and still the same day. Earlier days show
    // the date, with the year only when it differs from now's.
    EXPECT_EQ(when_label(utc, now), "18:30");
    EXPECT_EQ(when_label(utc.addDays(-2), now), "1月2日");
    EXPECT_EQ(when_label(utc.addDays(-40), now), "2026年11月25日");
    EXPECT_EQ(when_label(QDateTime(), now), "");
}

} // namespace
