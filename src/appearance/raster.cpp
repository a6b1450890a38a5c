#include "appearance/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pindrel {
namespace {

// ---- Lanczos -------------------------------------------------------------------------

constexpr double LOBES = 3.0;
constexpr double PI = 3.14159265358979323846;

double lanczos(double x) {
    x = std::fabs(x);
    if (x < 1e-9)
        return 1.0;
    if (x >= LOBES)
        return 0.0;
    const double px = PI * x;
    return LOBES * std::sin(px) * std::sin(px / LOBES) / (px * px);
}

// The taps of one output position: a run of source indices starting at `first`.
struct Taps {
    int first = 0;
    int count = 0;
    int offset = 0; // into Coefficients::weights
};

struct Coefficients {
    std::vector<Taps> taps;
    std::vector<float> weights;
    int max_count = 0;
};

// Taps outside the source take the edge pixel (the image extends), so the weights of
// every output still sum to one and a constant image stays constant.
Coefficients coefficients(int src, int dst) {
    Coefficients c;
    c.taps.resize(dst);
    const double scale = double(src) / dst;
    const double stretch = std::max(1.0, scale); // widened kernel when shrinking
    const double support = LOBES * stretch;
    std::vector<double> w;
    for (int i = 0; i < dst; ++i) {
        const double centre = (i + 0.5) * scale;
        const int lo = int(std::floor(centre - support));
        const int hi = int(std::ceil(centre + support));
        const int first = std::clamp(lo, 0, src - 1);
        const int last = std::clamp(hi, 0, src - 1);
        w.assign(last - first + 1, 0.0);
        double sum = 0;
        for (int j = lo; j <= hi; ++j) {
            const double k = lanczos((j + 0.5 - centre) / stretch);
            if (k == 0.0)
                continue;
            w[std::clamp(j, 0, src - 1) - first] += k;
            sum += k;
        }
        Taps& t = c.taps[i];
        t.first = first;
        t.count = int(w.size());
        t.offset = int(c.weights.size());
        for (double k : w)
            c.weights.push_back(float(k / sum));
        c.max_count = std::max(c.max_count, t.count);
    }
    return c;
}

inline uint8_t to_byte(float v) {
    return uint8_t(std::clamp(int(std::lround(v)), 0, 255));
}

// Resamples an image of `ch` interleaved byte channels; rows first, then columns.
template <int ch> void lanczos_channels(const QImage& src, QImage& dst) {
    const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
    const Coefficients cx = coefficients(sw, dw);
    const Coefficients cy = coefficients(sh, dh);

    // Horizontal pass into floats, one row of dw * ch values per source row.
    std::vector<float> mid(size_t(sh) * dw * ch);
    for (int y = 0; y < sh; ++y) {
        const uint8_t* in = src.constScanLine(y);
        float* out = mid.data() + size_t(y) * dw * ch;
        for (int x = 0; x < dw; ++x) {
            const Taps& t = cx.taps[x];
            const float* w = cx.weights.data() + t.offset;
            const uint8_t* p = in + size_t(t.first) * ch;
            float acc[ch] = {};
            for (int k = 0; k < t.count; ++k)
                for (int c = 0; c < ch; ++c)
                    acc[c] += w[k] * p[k * ch + c];
            for (int c = 0; c < ch; ++c)
                out[x * ch + c] = acc[c];
        }
    }

    // Vertical pass: whole rows at once, which the compiler vectorises.
    const size_t row = size_t(dw) * ch;
    std::vector<float> acc(row);
    for (int y = 0; y < dh; ++y) {
        const Taps& t = cy.taps[y];
        const float* w = cy.weights.data() + t.offset;
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (int k = 0; k < t.count; ++k) {
            const float* in = mid.data() + size_t(t.first + k) * row;
            const float wk = w[k];
            for (size_t i = 0; i < row; ++i)
                acc[i] += wk * in[i];
        }
        uint8_t* out = dst.scanLine(y);
        for (size_t i = 0; i < row; ++i)
            out[i] = to_byte(acc[i]);
        if constexpr (ch == 4) {
            // Premultiplied: no colour channel may exceed its alpha.
            for (int x = 0; x < dw; ++x) {
                uint32_t* px = reinterpret_cast<uint32_t*>(out) + x;
                const uint32_t a = *px >> 24;
                uint32_t r = (*px >> 16) & 0xff, g = (*px >> 8) & 0xff, b = *px & 0xff;
                *px = (a << 24) | (std::min(r, a) << 16) | (std::min(g, a) << 8) | std::min(b, a);
            }
        }
    }
}

// ---- Gaussian ------------------------------------------------------------------------

// One pass of an extended box (Gwosdek et al.): a box of radius r plus the two taps at
// r + 1 weighted by alpha, which hits the wanted variance exactly, so three passes have
// exactly the Gaussian's variance whatever sigma is.
constexpr double SMALL_SIGMA = 2.0;

struct BoxPass {
    int r = 0;
    float inner = 1.0f; // weight of each tap within r
    float outer = 0.0f; // weight of the taps at +-(r + 1)
};

BoxPass box_pass(double variance) {
    BoxPass p;
    if (variance <= 0)
        return p;
    const int r = int(std::floor((std::sqrt(1.0 + 12.0 * variance) - 1.0) / 2.0));
    const double alpha = (2 * r + 1) * (3 * variance - double(r) * (r + 1)) /
                         (6.0 * ((r + 1.0) * (r + 1.0) - variance));
    const double norm = 1.0 / (2 * r + 1 + 2 * alpha);
    p.r = r;
    p.inner = float(norm);
    p.outer = float(alpha * norm);
    return p;
}

// Lines are laid out so that the samples of one position of all lines are contiguous,
// data[pos * width + lane], and every step works on a whole row of lanes, which
// vectorises. A buffer covers the positions [start, start + len).
struct Lines {
    std::vector<float> data;
    int start = 0;
    int len = 0;
};

// One box pass from `in` onto the positions [start, start + len). Positions that `in`
// does not cover follow the edge rule; only the first pass reads any, because each pass
// is computed over a domain grown by the reach of the passes after it. So three passes
// equal one convolution of the zero- or edge-extended input with the three boxes.
void box_lines(const Lines& in, Lines& out, int start, int len, size_t width, const BoxPass& p,
               BlurEdge edge) {
    out.start = start;
    out.len = len;
    out.data.resize(size_t(len) * width);
    std::vector<float> sum(width, 0.0f);
    auto at = [&](int pos) -> const float* {
        int i = pos - in.start;
        if (i < 0 || i >= in.len) {
            if (edge == BlurEdge::zero)
                return nullptr;
            i = std::clamp(i, 0, in.len - 1);
        }
        return in.data.data() + size_t(i) * width;
    };
    auto add = [&](const float* v, float sign) {
        if (v)
            for (size_t i = 0; i < width; ++i)
                sum[i] += sign * v[i];
    };
    for (int k = start - p.r; k <= start + p.r; ++k)
        add(at(k), 1.0f);
    for (int pos = start; pos < start + len; ++pos) {
        float* o = out.data.data() + size_t(pos - start) * width;
        const float* lo = at(pos - p.r - 1);
        const float* hi = at(pos + p.r + 1);
        if (lo && hi)
            for (size_t i = 0; i < width; ++i)
                o[i] = p.inner * sum[i] + p.outer * (lo[i] + hi[i]);
        else
            for (size_t i = 0; i < width; ++i)
                o[i] = p.inner * sum[i] + p.outer * ((lo ? lo[i] : 0.0f) + (hi ? hi[i] : 0.0f));
        // Slide the inner window: take in pos + r + 1, drop pos - r.
        add(hi, 1.0f);
        add(at(pos - p.r), -1.0f);
    }
}

// Direct convolution with a sampled Gaussian, for sigmas too small for boxes.
void kernel_lines(const Lines& in, Lines& out, size_t width, double sigma, BlurEdge edge) {
    const int reach = int(std::ceil(4 * sigma));
    std::vector<float> k(2 * reach + 1);
    double sum = 0;
    for (int i = -reach; i <= reach; ++i)
        sum += std::exp(-i * i / (2 * sigma * sigma));
    for (int i = -reach; i <= reach; ++i)
        k[i + reach] = float(std::exp(-i * i / (2 * sigma * sigma)) / sum);
    out.start = in.start;
    out.len = in.len;
    out.data.assign(size_t(in.len) * width, 0.0f);
    for (int pos = 0; pos < in.len; ++pos) {
        float* o = out.data.data() + size_t(pos) * width;
        for (int j = -reach; j <= reach; ++j) {
            int i = pos + j;
            if (i < 0 || i >= in.len) {
                if (edge == BlurEdge::zero)
                    continue;
                i = std::clamp(i, 0, in.len - 1);
            }
            const float* v = in.data.data() + size_t(i) * width;
            const float kj = k[j + reach];
            for (size_t l = 0; l < width; ++l)
                o[l] += kj * v[l];
        }
    }
}

// Blurs along the positions of `lines` (all of [0, len)).
void blur_lines(Lines& lines, size_t width, double sigma, BlurEdge edge) {
    Lines a, b;
    if (sigma < SMALL_SIGMA) {
        kernel_lines(lines, a, width, sigma, edge);
        lines.data.swap(a.data);
        return;
    }
    const BoxPass p = box_pass(sigma * sigma / 3.0);
    const int n = lines.len, grow = p.r + 1;
    box_lines(lines, a, -2 * grow, n + 4 * grow, width, p, edge);
    box_lines(a, b, -grow, n + 2 * grow, width, p, edge);
    box_lines(b, a, 0, n, width, p, edge);
    lines.data.swap(a.data);
}

// Transposes h rows of w pixels of ch floats into w rows of h pixels.
void transpose(const std::vector<float>& in, std::vector<float>& out, int w, int h, int ch) {
    out.resize(in.size());
    constexpr int B = 32;
    for (int y0 = 0; y0 < h; y0 += B)
        for (int x0 = 0; x0 < w; x0 += B)
            for (int y = y0; y < std::min(h, y0 + B); ++y)
                for (int x = x0; x < std::min(w, x0 + B); ++x)
                    for (int c = 0; c < ch; ++c)
                        out[(size_t(x) * h + y) * ch + c] = in[(size_t(y) * w + x) * ch + c];
}

} // namespace

QImage lanczos_resize(const QImage& src, int w, int h) {
    if (src.isNull() || w <= 0 || h <= 0)
        return {};
    if (src.format() == QImage::Format_Grayscale8) {
        QImage dst(w, h, QImage::Format_Grayscale8);
        lanczos_channels<1>(src, dst);
        return dst;
    }
    const QImage in = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage dst(w, h, QImage::Format_ARGB32_Premultiplied);
    lanczos_channels<4>(in, dst);
    return dst;
}

std::vector<float> blur_plane(std::vector<float> data, int w, int h, int ch, double sigma,
                              BlurEdge edge) {
    if (sigma <= 0 || w <= 0 || h <= 0)
        return data;
    // Columns: each row of the buffer is one position along y.
    Lines lines{std::move(data), 0, h};
    blur_lines(lines, size_t(w) * ch, sigma, edge);
    std::vector<float> t;
    transpose(lines.data, t, w, h, ch);
    lines = Lines{std::move(t), 0, w};
    blur_lines(lines, size_t(h) * ch, sigma, edge);
    std::vector<float> out;
    transpose(lines.data, out, h, w, ch);
    return out;
}

QImage gaussian_blur(const QImage& src, double sigma, BlurEdge edge) {
    if (src.isNull())
        return {};
    QImage in = src;
    int ch = 4;
    if (src.format() == QImage::Format_Grayscale8)
        ch = 1;
    else if (src.format() != QImage::Format_ARGB32 && src.format() != QImage::Format_RGB32 &&
             src.format() != QImage::Format_ARGB32_Premultiplied)
        in = src.convertToFormat(QImage::Format_ARGB32);
    const int w = in.width(), h = in.height();
    std::vector<float> data(size_t(w) * h * ch);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = in.constScanLine(y);
        std::copy(row, row + size_t(w) * ch, data.begin() + size_t(y) * w * ch);
    }
    data = blur_plane(std::move(data), w, h, ch, sigma, edge);
    QImage dst(w, h, in.format());
    for (int y = 0; y < h; ++y) {
        uint8_t* row = dst.scanLine(y);
        const float* v = data.data() + size_t(y) * w * ch;
        for (int i = 0; i < w * ch; ++i)
            row[i] = to_byte(v[i]);
    }
    if (in.format() == QImage::Format_RGB32) // the unused byte stays 0xff
        for (int y = 0; y < h; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(dst.scanLine(y));
            for (int x = 0; x < w; ++x)
                row[x] |= 0xff000000u;
        }
    return dst;
}

QImage brighten(const QImage& src, double factor) {
    if (src.isNull())
        return {};
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    uint8_t lut[256];
    for (int v = 0; v < 256; ++v)
        lut[v] = uint8_t(std::clamp(int(std::lround(v * factor)), 0, 255));
    for (int y = 0; y < img.height(); ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const uint32_t p = row[x];
            row[x] = (p & 0xff000000u) | (uint32_t(lut[(p >> 16) & 0xff]) << 16) |
                     (uint32_t(lut[(p >> 8) & 0xff]) << 8) | lut[p & 0xff];
        }
    }
    if (src.format() == QImage::Format_ARGB32_Premultiplied || src.format() == QImage::Format_RGB32)
        return img.convertToFormat(src.format());
    return img;
}

} // namespace pindrel
