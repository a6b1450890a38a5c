#pragma once
// Raster kernels of our own: Lanczos-3 resampling both ways and Gaussian blur by three
// box passes. Colour images are QImage::Format_ARGB32_Premultiplied, resampled
// premultiplied so that invisible pixels never bleed colour into an edge; one-channel
// images are Format_Grayscale8.
#include <QImage>

namespace pindrel {

// Lanczos (a = 3) resize, colour and alpha together; the kernel widens with the
// reduction factor when shrinking, so downsampling is anti-aliased.
QImage lanczos_resize(const QImage& src, int w, int h);

// Gaussian of standard deviation `sigma` approximated by three box passes per axis;
// cost independent of sigma. Works on every channel separately (straight values).
QImage gaussian_blur(const QImage& src, double sigma);

// Every colour channel times `factor`, clamped to 255; alpha untouched.
QImage brighten(const QImage& src, double factor);

} // namespace pindrel
