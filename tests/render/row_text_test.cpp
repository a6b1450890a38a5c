// The text of a row when it does not fit: shortened to the longest start that fits with
// "…" after it.
#include "core/look/catalog.h"
#include "render/draw/image_font.h"
#include "render/todo/row_renderer.h"

#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace pindrel::test {
namespace {

const QString ELLIPSIS = QStringLiteral("…");

const QFont& row_font() {
    return image_font(style_or_default("skeuo").font, 48);
}

double advance(const QString& text) {
    return QFontMetricsF(row_font()).horizontalAdvance(text);
}

TEST(RowText, TextThatFitsIsShownWhole) {
    for (const QString& text : {QString(), QStringLiteral("买牛奶"), QStringLiteral("  a  ")})
        EXPECT_EQ(fit_text(text, row_font(), 594), text);
    // Exactly as wide as the room still fits.
    const QString t = QStringLiteral("买牛奶");
    EXPECT_EQ(fit_text(t, row_font(), advance(t)), t);
}

TEST(RowText, TooWideTextEndsInAnEllipsisAndFits) {
    const double avail = 594; // a row of a note 340 wide, at scale 1
    for (const QString& text : {QString(40, QChar(0x725B)), QStringLiteral("Buy milk, bread, eggs, "
                                                                           "butter and cheese at "
                                                                           "the market")}) {
        const QString shown = fit_text(text, row_font(), avail);
        ASSERT_TRUE(shown.endsWith(ELLIPSIS)) << shown.toStdString();
        const QString kept = shown.chopped(1);
        EXPECT_TRUE(text.startsWith(kept));
        EXPECT_LE(advance(shown), avail);
        // The longest such start: one more character would not fit.
        EXPECT_GT(advance(text.left(kept.size() + 1) + ELLIPSIS), avail) << shown.toStdString();
    }
}

TEST(RowText, TooNarrowRowShowsTheEllipsisAlone) {
    const QString text = QStringLiteral("买牛奶");
    // The narrowest row (40 pixels) leaves no room at all; "…" is shown even so.
    const RowGeometry g = row_geometry([] {
        RowState s;
        s.w = 40;
        return s;
    }());
    EXPECT_LT(g.avail, 0);
    EXPECT_EQ(fit_text(text, row_font(), g.avail), ELLIPSIS);
    // Room for "…" but not for one character more.
    EXPECT_EQ(fit_text(text, row_font(), advance(ELLIPSIS)), ELLIPSIS);
}

TEST(RowText, CharactersOutsideTheBasicPlaneAreNotCut) {
    // Each of these is two UTF-16 units; a cut between them would leave half a character.
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QString::fromUcs4(U"\U00020000");
    const QString shown = fit_text(text, row_font(), 300);
    ASSERT_TRUE(shown.endsWith(ELLIPSIS));
    EXPECT_EQ(shown.chopped(1).size() % 2, 0);
    EXPECT_FALSE(shown.chopped(1).isEmpty() ? false : shown.chopped(1).back().isHighSurrogate());
}

} // namespace
} // namespace pindrel::test
