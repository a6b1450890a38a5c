#pragma once
// Raster kernels of our own: Lanczos-3 resampling both ways and Gaussian blur by three
// box passes. Colour images are QImage::Format_ARGB32_Premultiplied, resampled
// premultiplied so that invisible pixels never bleed colour into an edge; one-channel
// images are Format_Grayscale8.
#include <QImage>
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
// have exactly the Gaussian's variance; the cost does not depend on sigma. Every channel
// separately: Grayscale8 and the 32-bit formats keep their format (on an opaque image
// straight and premultiplied values are the same); other formats become ARGB32.
QImage gaussian_blur(const QImage& src, double sigma, BlurEdge edge = BlurEdge::extend);

// The same blur on floats: `data` holds h rows of w pixels of ch interleaved channels.
std::vector<float> blur_plane(std::vector<float> data, int w, int h, int ch, double sigma,
                              BlurEdge edge);

// Every colour channel times `factor`, rounded and clamped to 255; alpha untouched.
QImage brighten(const QImage& src, double factor);

} // namespace pindrel
