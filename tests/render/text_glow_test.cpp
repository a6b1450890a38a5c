#include "render/draw/draw.h"
#include "render/draw/image_font.h"
#include "render/draw/raster.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace pindrel;

namespace {

const QRgb PAPER = qRgb(200, 100, 0);
const QColor FILL(0, 100, 200);

QImage paper(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(PAPER);
    return img;
}

// Bounding box of the pixels that differ from the paper, in pixel edges.
QRectF changed_box(const QImage& img) {
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) != PAPER) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    return r < 0 ? QRectF() : QRectF(l, t, r - l + 1, b - t + 1);
}

struct TextCase {
    const char* text;
    int px;
};

} // namespace

// The visible ink is centred, whatever blank space the text starts with, below and
// above the size where Qt stops caching glyphs.
TEST(Text, CentreAndLeftPlaceTheVisibleInk) {
    const TextCase cases[] = {{"A", 40}, {"  A", 40},   {"便签", 48}, {" 12:30", 45},
                              {"×", 45}, {" 便签", 67}, {"Wg", 90}};
    for (const TextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' at " << c.px);
        const QFont& font = image_font("微软雅黑", c.px);
        const QString text = QString::fromUtf8(c.text);
        const QRectF ink = ink_box(text, font);
        ASSERT_FALSE(ink.isEmpty());

        QImage img = paper(400, 200);
        {
            QPainter d;
            begin_replace_painter(d, img); // text must blend even in a replacing painter
            txt_center(d, 200, 100, text, font, FILL);
        }
        const QRectF got = changed_box(img);
        EXPECT_NEAR(got.center().x(), 200, 1.0);
        EXPECT_NEAR(got.center().y(), 100, 1.0);
        EXPECT_NEAR(got.width(), ink.width(), 1.0);
        EXPECT_NEAR(got.height(), ink.height(), 1.0);

        img = paper(400, 200);
        {
            QPainter d(&img);
            txt_left(d, 50, 80, text, font, FILL);
        }
        const QRectF left = changed_box(img);
        EXPECT_NEAR(left.left(), 50 + ink.left(), 1.0);
        EXPECT_NEAR(left.center().y(), 80, 1.0);
    }
    // A leading blank moves the ink right of the origin; the glyph keeps its size, up to
    // the pixel that its fractional position may add.
    const QFont& font = image_font("微软雅黑", 40);
    const QRectF bare = ink_box("A", font), blank = ink_box("  A", font);
    EXPECT_GT(blank.left(), bare.left() + 10);
    EXPECT_NEAR(blank.width(), bare.width(), 1);
    EXPECT_NEAR(blank.height(), bare.height(), 1);
    EXPECT_TRUE(ink_box(" ", font).isEmpty());
}

// On opaque pixels text is a linear mix between paper and fill by its coverage.
TEST(Text, BlendsByCoverageAsALinearMix) {
    for (int px : {45, 67}) {
        QImage img = paper(300, 120);
        {
            QPainter d;
            begin_replace_painter(d, img);
            txt_left(d, 10, 60, QString::fromUtf8("便签 Aa"), image_font("楷体", px), FILL);
        }
        int partial = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y);
                ASSERT_EQ(qAlpha(p), 255);
                EXPECT_NEAR(qGreen(p), 100, 1);
                EXPECT_NEAR(qRed(p) + qBlue(p), 200, 2); // t * 200 + (1 - t) * 200 apart
                partial += qRed(p) > 5 && qRed(p) < 195;
            }
        EXPECT_GT(partial, 20) << "edges are anti-aliased";
    }
}

namespace {

// soft_glow as the drawing model states it, in doubles: a transparent-black layer with
// the ellipse, all four straight channels blurred by a true Gaussian (zero beyond the
// image), laid "over" the image.
QImage reference_glow(const QImage& img, Box box, QColor colour, double sigma) {
    const int w = img.width(), h = img.height();
    QImage layer(w, h, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter d;
        begin_replace_painter(d, layer);
        fill_ellipse(d, box, QColor(255, 255, 255));
    }
    std::vector<double> m(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            m[size_t(y) * w + x] = qRed(layer.pixel(x, y)) / 255.0;
    const int reach = int(std::ceil(5 * sigma));
    std::vector<double> k(2 * reach + 1);
    double sum = 0;
    for (int i = -reach; i <= reach; ++i)
        sum += k[i + reach] = std::exp(-i * i / (2 * sigma * sigma));
    std::vector<double> t(m.size(), 0.0), b(m.size(), 0.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int i = -reach; i <= reach; ++i)
                if (x + i >= 0 && x + i < w)
                    t[size_t(y) * w + x] += k[i + reach] / sum * m[size_t(y) * w + x + i];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int i = -reach; i <= reach; ++i)
                if (y + i >= 0 && y + i < h)
                    b[size_t(y) * w + x] += k[i + reach] / sum * t[size_t(y + i) * w + x];
    QImage out(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double bv = b[size_t(y) * w + x];
            const double sa = colour.alpha() / 255.0 * bv;
            const QRgb d = img.pixel(x, y);
            auto ch = [&](double s, int dv) {
                return int(std::lround(s * bv * sa + dv * (1 - sa)));
            };
            out.setPixel(x, y,
                         qRgb(ch(colour.red(), qRed(d)), ch(colour.green(), qGreen(d)),
                              ch(colour.blue(), qBlue(d))));
        }
    return out;
}

QImage gradient(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(120 + x % 100, 200 - y % 90, 90));
    return img;
}

} // namespace

struct GlowCase {
    Box box;
    QColor colour;
    double sigma;
};

TEST(SoftGlow, MatchesBlurringTheFourStraightChannels) {
    // The card's top glow and ink wash at a fifth of card size, and a box larger than the
    // image on every side.
    const GlowCase cases[] = {
        {{-0.2 * 68, -0.35 * 76, 1.2 * 68, 0.35 * 76}, QColor(255, 250, 230, 60), 17},
        {{-0.25 * 68, 0.55 * 76, 0.4 * 68, 1.3 * 76}, QColor(90, 80, 60, 26), 20},
        {{-30, -30, 100, 110}, QColor(255, 255, 255, 200), 6},
        {{20, 20, 40, 50}, QColor(10, 200, 60, 255), 0},
    };
    for (const GlowCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "box " << c.box.l << "," << c.box.t << " sigma " << c.sigma);
        const QImage img = gradient(68, 76);
        const QImage before = img.copy();
        const QImage got =
            soft_glow(img, c.box, c.colour, c.sigma).convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(img, before) << "input changed";
        const QImage want = c.sigma > 0 ? reference_glow(img, c.box, c.colour, c.sigma) : QImage();
        int worst = 0, changed = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb g = got.pixel(x, y);
                ASSERT_EQ(qAlpha(g), 255);
                changed += g != img.pixel(x, y);
                if (c.sigma > 0) {
                    const QRgb w = want.pixel(x, y);
                    worst =
                        std::max({worst, std::abs(qRed(g) - qRed(w)),
                                  std::abs(qGreen(g) - qGreen(w)), std::abs(qBlue(g) - qBlue(w))});
                }
            }
        EXPECT_LE(worst, 3); // the three-box kernel against the true Gaussian
        EXPECT_GT(changed, 100);
    }
}

// White glow over white paper: "over" of straight channels darkens the fading rim
// (colour times coverage, laid with alpha times coverage), while the core stays white.
TEST(SoftGlow, RimDarkensAsItFades) {
    QImage img(120, 120, QImage::Format_ARGB32_Premultiplied);
    img.fill(qRgb(255, 255, 255));
    const QImage out = soft_glow(img, Box{-200, -200, 320, 320}, QColor(255, 255, 255, 255), 4);
    EXPECT_EQ(out.pixel(60, 60), qRgb(255, 255, 255));
    const QImage rim = soft_glow(img, Box{30, 30, 90, 90}, QColor(255, 255, 255, 255), 6);
    EXPECT_EQ(rim.pixel(60, 60), qRgb(255, 255, 255));
    EXPECT_LT(qRed(rim.pixel(30, 60)), 230); // on the ellipse's edge: b about one half
    EXPECT_EQ(rim.pixel(2, 2), qRgb(255, 255, 255));
    // A box entirely outside the image leaves it as it was.
    EXPECT_EQ(soft_glow(img, Box{200, 200, 300, 300}, QColor(0, 0, 0, 255), 5), img);
}

// Text above Qt's glyph-cache size goes through an image of its own; it must
// look like the text drawn directly, at fractional positions too.
TEST(Text, LargeTextLooksLikeDirectDrawing) {
    const QString text = QString::fromUtf8("便签 Wg");
    for (const int px : {67, 90})
        for (const double x : {20.0, 20.5, 20.3}) {
            SCOPED_TRACE(testing::Message() << px << " px at x " << x);
            const QFont& font = image_font("楷体", px);
            QImage ours = paper(420, 160), direct = paper(420, 160);
            {
                QPainter d;
                begin_replace_painter(d, ours);
                txt_left(d, x, 80.25, text, font, FILL);
            }
            {
                const QRectF ink = ink_box(text, font);
                QPainter d(&direct);
                d.setFont(font);
                d.setPen(FILL);
                d.drawText(QPointF(x, 80.25 - ink.height() / 2 - ink.top()), text);
            }
            int worst = 0;
            for (int y = 0; y < ours.height(); ++y)
                for (int i = 0; i < ours.width(); ++i)
                    worst = std::max(worst,
                                     std::abs(qRed(ours.pixel(i, y)) - qRed(direct.pixel(i, y))));
            EXPECT_LE(worst, 6); // positions differ by at most 1/32 pixel
            EXPECT_NE(changed_box(ours), QRectF());
        }
}
