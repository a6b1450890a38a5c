#include "render/draw/raster.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace pindrel;

namespace {

// ---- double-precision references, written for clarity, not speed ----------------------

double lanczos3(double x) {
    x = std::fabs(x);
    if (x < 1e-12)
        return 1;
    if (x >= 3)
        return 0;
    const double pi = 3.14159265358979323846;
    return std::sin(pi * x) / (pi * x) * std::sin(pi * x / 3) / (pi * x / 3);
}

// Weights of every source index for one output index; the source repeats its edges.
std::vector<double> lanczos_row(int src, int dst, int i) {
    const double scale = double(src) / dst, stretch = std::max(1.0, scale);
    const double centre = (i + 0.5) * scale;
    std::vector<double> w(src, 0.0);
    double sum = 0;
    for (int j = int(centre - 4 * stretch) - 2; j <= int(centre + 4 * stretch) + 2; ++j) {
        const double k = lanczos3((j + 0.5 - centre) / stretch);
        w[std::clamp(j, 0, src - 1)] += k;
        sum += k;
    }
    for (double& v : w)
        v /= sum;
    return w;
}

// Full 2-D sum per output pixel and channel.
QImage reference_lanczos(const QImage& src, int dw, int dh) {
    const bool gray = src.format() == QImage::Format_Grayscale8;
    const int ch = gray ? 1 : 4;
    QImage dst(dw, dh, src.format());
    for (int y = 0; y < dh; ++y) {
        const std::vector<double> wy = lanczos_row(src.height(), dh, y);
        for (int x = 0; x < dw; ++x) {
            const std::vector<double> wx = lanczos_row(src.width(), dw, x);
            for (int c = 0; c < ch; ++c) {
                double acc = 0;
                for (int sy = 0; sy < src.height(); ++sy) {
                    if (wy[sy] == 0)
                        continue;
                    const uint8_t* row = src.constScanLine(sy);
                    for (int sx = 0; sx < src.width(); ++sx)
                        acc += wy[sy] * wx[sx] * row[sx * ch + c];
                }
                dst.scanLine(y)[x * ch + c] = uint8_t(std::clamp(std::lround(acc), 0L, 255L));
            }
            if (!gray) { // premultiplied: colour never above alpha
                uint8_t* px = dst.scanLine(y) + x * 4;
                for (int c = 0; c < 3; ++c)
                    px[c] = std::min(px[c], px[3]);
            }
        }
    }
    return dst;
}

// Gaussian convolution, kernel to 5 sigma, either edge rule.
std::vector<double> reference_blur(const std::vector<double>& v, int w, int h, double sigma,
                                   bool zero_edge) {
    const int reach = int(std::ceil(5 * sigma));
    std::vector<double> k(2 * reach + 1);
    double sum = 0;
    for (int i = -reach; i <= reach; ++i)
        sum += k[i + reach] = std::exp(-i * i / (2 * sigma * sigma));
    for (double& x : k)
        x /= sum;
    auto pass = [&](const std::vector<double>& in, bool horizontal) {
        std::vector<double> out(in.size(), 0.0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                double acc = 0;
                for (int i = -reach; i <= reach; ++i) {
                    int sx = x, sy = y;
                    (horizontal ? sx : sy) += i;
                    const int n = horizontal ? w : h;
                    int& s = horizontal ? sx : sy;
                    if (s < 0 || s >= n) {
                        if (zero_edge)
                            continue;
                        s = std::clamp(s, 0, n - 1);
                    }
                    acc += k[i + reach] * in[size_t(sy) * w + sx];
                }
                out[size_t(y) * w + x] = acc;
            }
        return out;
    };
    return pass(pass(v, true), false);
}

QImage random_premultiplied(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int a = int(rng() % 256);
            img.setPixel(
                x, y, qRgba(int(rng() % (a + 1)), int(rng() % (a + 1)), int(rng() % (a + 1)), a));
        }
    return img;
}

QImage random_gray(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    QImage img(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.scanLine(y)[x] = uint8_t(rng() % 256);
    return img;
}

int max_byte_diff(const QImage& a, const QImage& b) {
    EXPECT_EQ(a.size(), b.size());
    EXPECT_EQ(a.format(), b.format());
    int worst = 0;
    const int bytes = a.width() * (a.format() == QImage::Format_Grayscale8 ? 1 : 4);
    for (int y = 0; y < a.height(); ++y)
        for (int i = 0; i < bytes; ++i)
            worst = std::max(worst, std::abs(a.constScanLine(y)[i] - b.constScanLine(y)[i]));
    return worst;
}

struct Resize {
    int sw, sh, dw, dh;
};

} // namespace

// The shapes of the real uses (factor 3 and 2 down, rows, 3 up), at reduced size so the
// 2-D reference stays quick.
TEST(Lanczos, MatchesDoublePrecisionReference) {
    const Resize cases[] = {
        {102, 114, 34, 38}, {88, 66, 44, 33}, {88, 12, 29, 4}, {34, 38, 102, 114}, {17, 9, 40, 23}};
    unsigned seed = 1;
    for (const Resize& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        const QImage colour = random_premultiplied(c.sw, c.sh, seed++);
        EXPECT_LE(max_byte_diff(lanczos_resize(colour, c.dw, c.dh),
                                reference_lanczos(colour, c.dw, c.dh)),
                  1);
        const QImage gray = random_gray(c.sw, c.sh, seed++);
        EXPECT_LE(
            max_byte_diff(lanczos_resize(gray, c.dw, c.dh), reference_lanczos(gray, c.dw, c.dh)),
            1);
    }
}

// A long run of resizes, one size after another (a window dragged larger), fills the
// filters kept per size and empties them now and then: each result stays the one a
// resize of that size gives alone, also when the cache empties between the two filters
// of one resize.
TEST(Lanczos, ManySizesInARowKeepEveryResultExact) {
    const QImage src = random_premultiplied(60, 40, 7);
    std::vector<QImage> first;
    for (int h = 4; h < 140; ++h)
        first.push_back(lanczos_resize(src, 23, h));
    for (int round = 0; round < 2; ++round)
        for (int h = 4; h < 140; ++h)
            ASSERT_EQ(lanczos_resize(src, 23, h), first[std::size_t(h - 4)]) << "height " << h;
}

TEST(Lanczos, ConstantImageStaysConstantAtTheRealSizes) {
    const Resize cases[] = {
        {1020, 1140, 340, 380}, {880, 668, 440, 334}, {888, 126, 296, 42}, {340, 380, 1020, 1140}};
    for (const Resize& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        QImage colour(c.sw, c.sh, QImage::Format_ARGB32_Premultiplied);
        colour.fill(qRgba(90, 30, 200, 255));
        const QImage out = lanczos_resize(colour, c.dw, c.dh);
        ASSERT_EQ(out.size(), QSize(c.dw, c.dh));
        ASSERT_EQ(out.format(), QImage::Format_ARGB32_Premultiplied);
        QImage expect(c.dw, c.dh, QImage::Format_ARGB32_Premultiplied);
        expect.fill(qRgba(90, 30, 200, 255));
        EXPECT_EQ(out, expect);

        QImage gray(c.sw, c.sh, QImage::Format_Grayscale8);
        gray.fill(QColor(173, 173, 173));
        const QImage gout = lanczos_resize(gray, c.dw, c.dh);
        ASSERT_EQ(gout.format(), QImage::Format_Grayscale8);
        QImage gexpect(c.dw, c.dh, QImage::Format_Grayscale8);
        gexpect.fill(QColor(173, 173, 173));
        EXPECT_EQ(gout, gexpect);
    }
}

// Lanczos overshoots at a hard edge; the result must clamp, not wrap around.
TEST(Lanczos, OvershootIsClampedNotWrapped) {
    QImage img(60, 60, QImage::Format_ARGB32_Premultiplied);
    img.fill(qRgba(0, 0, 0, 255));
    for (int y = 0; y < 60; ++y)
        for (int x = 30; x < 60; ++x)
            img.setPixel(x, y, qRgba(255, 255, 255, 255));
    for (const QSize size : {QSize(20, 20), QSize(150, 150)}) {
        const QImage out = lanczos_resize(img, size.width(), size.height());
        const int w = size.width();
        for (int x = 0; x < w; ++x) {
            const int v = qRed(out.pixel(x, size.height() / 2));
            if (x < w / 2 - 3) {
                EXPECT_LE(v, 8) << x;
            }
            if (x > w / 2 + 3) {
                EXPECT_GE(v, 247) << x;
            }
        }
    }
}

// Transparent pixels carry no colour into an edge: a red patch on transparent black
// stays pure red wherever it is visible after either resize.
TEST(Lanczos, TransparentPixelsDoNotBleedColour) {
    QImage img(90, 90, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    for (int y = 20; y < 70; ++y)
        for (int x = 20; x < 70; ++x)
            img.setPixel(x, y, qRgba(255, 0, 0, 255));
    for (const QSize size : {QSize(30, 30), QSize(45, 45), QSize(200, 200)}) {
        const QImage out = lanczos_resize(img, size.width(), size.height());
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const QRgb p = out.pixel(x, y);
                EXPECT_LE(qRed(p), qAlpha(p));
                EXPECT_EQ(qGreen(p), 0);
                EXPECT_EQ(qBlue(p), 0);
            }
    }
}

struct BlurCase {
    int w, h;
    double sigma;
    bool zero_edge;
};

// Three extended boxes against the true Gaussian, from small to image-sized sigmas.
TEST(GaussianBlur, StaysWithinAFewLevelsOfATrueGaussian) {
    // Sigmas from 8 on run on a coarse grid (cells of sigma / 4): the last cases cover
    // it with cells of 4 to 25 pixels, as the glass backdrop and the glows use it.
    const BlurCase cases[] = {{64, 48, 0.8, false},  {64, 48, 3, false},   {64, 48, 7.5, true},
                              {64, 48, 18, false},   {64, 48, 18, true},   {40, 30, 30, true},
                              {300, 200, 60, false}, {400, 300, 100, true}};
    unsigned seed = 7;
    for (const BlurCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "sigma " << c.sigma << (c.zero_edge ? " zero" : " extend"));
        // A smooth field plus a hard-edged block and noise: every regime of the kernel.
        QImage img = random_gray(c.w, c.h, seed++);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                img.scanLine(y)[x] =
                    uint8_t(img.scanLine(y)[x] / 4 + (x > c.w / 3 && y < c.h / 2 ? 180 : 20));
        std::vector<double> v(size_t(c.w) * c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                v[size_t(y) * c.w + x] = img.scanLine(y)[x];
        const std::vector<double> ref = reference_blur(v, c.w, c.h, c.sigma, c.zero_edge);
        const QImage out =
            gaussian_blur(img, c.sigma, c.zero_edge ? BlurEdge::zero : BlurEdge::extend);
        ASSERT_EQ(out.format(), QImage::Format_Grayscale8);
        int worst = 0;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                const int d = int(std::fabs(out.scanLine(y)[x] - ref[size_t(y) * c.w + x]));
                worst = std::max(worst, d);
            }
        // Three boxes make a piecewise-quadratic kernel of the exact variance; its shape
        // differs from the Gaussian's by a few levels at most on an image like this.
        EXPECT_LE(worst, 4);
    }
}

// The glass backdrop: an opaque capture keeps full alpha, and a flat capture stays flat
// at its edges (the image extends, it does not fade to black).
TEST(GaussianBlur, OpaqueColourImageStaysOpaqueAndFlat) {
    QImage img(80, 60, QImage::Format_ARGB32_Premultiplied);
    img.fill(qRgba(40, 120, 220, 255));
    for (const QImage::Format format :
         {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32, QImage::Format_RGB888}) {
        const QImage out = gaussian_blur(img.convertToFormat(format), 18);
        const QImage argb = out.convertToFormat(QImage::Format_ARGB32);
        for (const QPoint p : {QPoint(0, 0), QPoint(79, 59), QPoint(40, 30)})
            EXPECT_EQ(argb.pixel(p), qRgba(40, 120, 220, 255)) << int(format);
    }
}

TEST(Brighten, ScalesColourClampsAndKeepsAlpha) {
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(100, 230, 0, 255));
    img.setPixel(1, 0, qRgba(50, 10, 255, 128));
    const QImage out = brighten(img, 1.12).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(out.pixel(0, 0), qRgba(112, 255, 0, 255));
    EXPECT_EQ(out.pixel(1, 0), qRgba(56, 11, 255, 128));
}
