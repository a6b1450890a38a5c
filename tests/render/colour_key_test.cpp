#include "appearance/colour_key.h"

#include <QPainter>
#include <gtest/gtest.h>

using namespace pindrel;

TEST(ColourKey, OnlyExactKeyPixelsAreSeeThrough) {
    QImage card(20, 10, QImage::Format_ARGB32_Premultiplied);
    card.fill(Qt::transparent);
    card.setPixelColor(5, 5, QColor(200, 10, 10));        // opaque
    card.setPixelColor(6, 5, QColor(1, 2, 3));            // opaque, but exactly the key colour
    card.setPixelColor(7, 5, QColor(1, 2, 4));            // one level off the key
    card.setPixelColor(8, 5, QColor(255, 255, 255, 128)); // half transparent rim pixel

    const QImage shown = compose_over_key(card);
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(1, 2, 3));
    const QRegion region = opaque_region(shown);
    EXPECT_TRUE(region.contains(QPoint(5, 5)));
    EXPECT_FALSE(region.contains(QPoint(6, 5)));
    EXPECT_TRUE(region.contains(QPoint(7, 5)));
    EXPECT_TRUE(region.contains(QPoint(8, 5)));
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_FALSE(region.contains(QPoint(19, 9)));
}
