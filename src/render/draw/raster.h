#pragma once
// Raster kernels of our own: Lanczos-3 resampling both ways and Gaussian blur by three
// box passes. Colour images are QImage::Format_ARGB32_Premultiplied, resampled
// premultiplied so that invisible pixels never bleed colour into an edge; one-channel
// images are Format_Grayscale8.
#include <QImage>
#include <QRect>
#include <memory>
#include <utility>
#include <vector>

namespace pindrel {

// Lanczos (a = 3) resize, colour and alpha together; the kernel widens with the
// reduction factor when shrinking, so downsampling is anti-aliased. Beyond its edges the
// source repeats its edge pixels. Grayscale8 stays Grayscale8; every other format comes
// back as ARGB32_Premultiplied.
QImage lanczos_resize(const QImage& src, int w, int h);

// What a blur sees beyond the image: its edge pixels repeated, or zero.
enum class BlurEdge { extend, zero };

// Gaussian of standard deviation `sigma` by three extended-box passes per axis, which
// have exactly the Gaussian's variance. From sigma 8 on the passes run on a grid of
// cells of trunc(sigma / 4) pixels that is interpolated back, so the cost falls as
// sigma grows and the error stays below a level. Every channel
// separately: Grayscale8 and the 32-bit formats keep their format (on an opaque image
// straight and premultiplied values are the same); other formats become ARGB32.
QImage gaussian_blur(const QImage& src, double sigma, BlurEdge edge = BlurEdge::extend);

// A one-channel mask of one span of pixels per row (x0 .. x1, inclusive; empty when
// x0 > x1) on a w x h image, blurred like gaussian_blur with zero beyond the image, read
// back row by row. Nothing beyond reach() is non-zero.
class BlurredSpans {
public:
    // spans[i] covers row top + i; rows and pixels outside the image are cut away.
    BlurredSpans(int w, int h, int top, std::vector<std::pair<int, int>> spans, double sigma);
    ~BlurredSpans();
    BlurredSpans(const BlurredSpans&) = delete;
    BlurredSpans& operator=(const BlurredSpans&) = delete;

    // The part of the image where the blurred mask can be non-zero; empty for no mask.
    QRect reach() const { return _reach; }
    // The values (0 to 1) of the pixels x0 .. x1 of row y, all inside reach().
    void row(int y, int x0, int x1, float* out) const;

private:
    struct Impl;
    QRect _reach;
    std::unique_ptr<Impl> _d;
};

// Frees the small scratch the resampler keeps between calls (for a resting program).
void release_raster_scratch();

// Every colour channel times `factor`, rounded and clamped to 255; alpha untouched.
QImage brighten(const QImage& src, double factor);

} // namespace pindrel
