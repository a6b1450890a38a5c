#include "render/draw/raster.h"

#include "core/os/thread_cache.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <emmintrin.h> // SSE2, part of every x86-64 target
#include <functional>
#include <immintrin.h> // AVX2, used only where the processor reports it
#include <map>
#include <memory>
#include <system_error>
#include <thread>
#include <tuple>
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

// Fixed point: weights carry 14 fraction bits; the intermediate image between the two
// passes is int16 with 6 fraction bits, which leaves room for the kernel's overshoot
// (at most about 1.3 x 255 x 64 < 32767) and keeps the result within one level of an
// exact computation. The weights of an output sum to exactly 1 << 14, so a constant
// image stays constant.
constexpr int WEIGHT_BITS = 14;
constexpr int MID_BITS = 6;

// The taps of every output position along one axis: output i reads the source
// positions first[i] .. first[i] + stride - 1 with the weights w[i * stride ...];
// padding taps have weight 0 and may point one window beyond the last real tap, so
// source buffers carry `stride` positions of slack.
struct Pair {
    alignas(16) int32_t lanes[4];
    __m128i get() const { return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes)); }
};

struct Filter {
    std::vector<int> first;
    std::vector<int16_t> w;
    std::vector<Pair> pairs; // (w[2j], w[2j + 1]) in every int32 lane, stride / 2 per output
    int stride = 0;
};

// Taps outside the source take the edge pixel (the image extends).
Filter make_filter(int src, int dst, int align) {
    const double scale = double(src) / dst;
    const double stretch = std::max(1.0, scale); // widened kernel when shrinking
    const double support = LOBES * stretch;
    std::vector<std::vector<double>> taps(dst);
    std::vector<int> first(dst);
    size_t widest = 1;
    for (int i = 0; i < dst; ++i) {
        const double centre = (i + 0.5) * scale;
        const int lo = int(std::floor(centre - support));
        const int hi = int(std::ceil(centre + support));
        first[i] = std::clamp(lo, 0, src - 1);
        const int last = std::clamp(hi, 0, src - 1);
        std::vector<double>& w = taps[i];
        w.assign(last - first[i] + 1, 0.0);
        for (int j = lo; j <= hi; ++j)
            w[std::clamp(j, 0, src - 1) - first[i]] += lanczos((j + 0.5 - centre) / stretch);
        while (w.size() > 1 && w.back() == 0.0)
            w.pop_back();
        while (w.size() > 1 && w.front() == 0.0) {
            w.erase(w.begin());
            ++first[i];
        }
        widest = std::max(widest, w.size());
    }
    Filter f;
    f.stride = int((widest + align - 1) / align * align);
    f.first = std::move(first);
    f.w.assign(size_t(dst) * f.stride, 0);
    for (int i = 0; i < dst; ++i) {
        const std::vector<double>& w = taps[i];
        double sum = 0;
        for (double k : w)
            sum += k;
        int total = 0;
        size_t peak = 0;
        int16_t* out = f.w.data() + size_t(i) * f.stride;
        for (size_t k = 0; k < w.size(); ++k) {
            out[k] = int16_t(std::lround(w[k] / sum * (1 << WEIGHT_BITS)));
            total += out[k];
            if (std::fabs(w[k]) > std::fabs(w[peak]))
                peak = k;
        }
        out[peak] = int16_t(out[peak] + ((1 << WEIGHT_BITS) - total));
    }
    f.pairs.resize(f.w.size() / 2);
    for (size_t j = 0; j < f.pairs.size(); ++j) {
        const int32_t both =
            int32_t(uint32_t(uint16_t(f.w[2 * j])) | (uint32_t(uint16_t(f.w[2 * j + 1])) << 16));
        for (int32_t& lane : f.pairs[j].lanes)
            lane = both;
    }
    return f;
}

// Filters are the same for every render of a size: kept per (source, target, alignment).
// Shared, so that emptying the cache cannot pull a filter from under a caller that holds
// one (a resize asks for two, and the second may find the cache full).
std::shared_ptr<const Filter> filter_for(int src, int dst, int align) {
    thread_local std::map<std::tuple<int, int, int>, std::shared_ptr<const Filter>>* mine = nullptr;
    auto& cache = platform::thread_cache(mine);
    const auto key = std::make_tuple(src, dst, align);
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 64)
            cache.clear();
        it = cache.emplace(key, std::make_shared<const Filter>(make_filter(src, dst, align))).first;
    }
    return it->second;
}

// Eight samples as int16, from bytes or from int16.
inline __m128i load8(const uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                             _mm_setzero_si128());
}
inline __m128i load8(const int16_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline __m128i round_shift(__m128i v, int shift) {
    return _mm_srai_epi32(_mm_add_epi32(v, _mm_set1_epi32(1 << (shift - 1))), shift);
}

// Eight int32 results stored as int16 or as clamped bytes.
inline void store8(int16_t* p, __m128i lo, __m128i hi) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(lo, hi));
}
inline void store8(uint8_t* p, __m128i lo, __m128i hi) {
    const __m128i w = _mm_packs_epi32(lo, hi);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(w, w));
}
inline void store1(int16_t* p, int v) {
    *p = int16_t(std::clamp(v, -32768, 32767));
}
inline void store1(uint8_t* p, int v) {
    *p = uint8_t(std::clamp(v, 0, 255));
}

// A view of an image-like buffer: rows of samples.
template <class T> struct Plane {
    T* data;
    size_t stride; // in samples
    T* row(int y) const { return data + size_t(y) * stride; }
};

// The vertical pass on 256-bit registers where the processor has them: 32 byte lanes
// or 16 int16 lanes per step. Unpacking and packing both work within 128-bit halves,
// so only the final store needs a permutation. Returns the lanes it did.
template <class In, class Out>
__attribute__((target("avx2"))) size_t vertical_row_avx2(const In* const* rows, const Pair* wp,
                                                         int stride, size_t lanes, Out* o,
                                                         int shift) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i round = _mm256_set1_epi32(1 << (shift - 1));
#define PINDREL_FIX(v) _mm256_srai_epi32(_mm256_add_epi32(v, round), shift)
    size_t i = 0;
    if constexpr (sizeof(In) == 1 && sizeof(Out) == 2) {
        for (; i + 32 <= lanes; i += 32) {
            __m256i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
            for (int k = 0; k < stride; k += 2) {
                const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + i));
                const __m256i b =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + i));
                const __m256i lo = _mm256_unpacklo_epi8(a, b), hi = _mm256_unpackhi_epi8(a, b);
                const __m256i wv = _mm256_broadcastsi128_si256(wp[k / 2].get());
                s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi8(lo, zero), wv));
                s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi8(lo, zero), wv));
                s2 = _mm256_add_epi32(s2, _mm256_madd_epi16(_mm256_unpacklo_epi8(hi, zero), wv));
                s3 = _mm256_add_epi32(s3, _mm256_madd_epi16(_mm256_unpackhi_epi8(hi, zero), wv));
            }
            const __m256i x =
                _mm256_packs_epi32(PINDREL_FIX(s0), PINDREL_FIX(s1)); // lanes 0-7 | 16-23
            const __m256i y =
                _mm256_packs_epi32(PINDREL_FIX(s2), PINDREL_FIX(s3)); // lanes 8-15 | 24-31
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + i),
                                _mm256_permute2x128_si256(x, y, 0x20));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o + i + 16),
                                _mm256_permute2x128_si256(x, y, 0x31));
        }
    } else if constexpr (sizeof(In) == 2 && sizeof(Out) == 1) {
        for (; i + 16 <= lanes; i += 16) {
            __m256i s0 = zero, s1 = zero;
            for (int k = 0; k < stride; k += 2) {
                const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k] + i));
                const __m256i b =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows[k + 1] + i));
                const __m256i wv = _mm256_broadcastsi128_si256(wp[k / 2].get());
                s0 = _mm256_add_epi32(s0, _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), wv));
                s1 = _mm256_add_epi32(s1, _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), wv));
            }
            const __m256i p16 =
                _mm256_packs_epi32(PINDREL_FIX(s0), PINDREL_FIX(s1)); // lanes 0-7 | 8-15
            const __m256i p8 = _mm256_permute4x64_epi64(_mm256_packus_epi16(p16, p16), 0x08);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(o + i), _mm256_castsi256_si128(p8));
        }
    }
#undef PINDREL_FIX
    return i;
}

bool has_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}

// Vertical pass: each output row is a weighted sum of whole source rows, sixteen byte
// lanes or eight int16 lanes at a time. Computes the output rows [y0, y1); row y goes to
// out.row(y - y0).
template <class In, class Out>
void vertical_pass(Plane<const In> in, int in_rows, Plane<Out> out, int y0, int y1, size_t lanes,
                   const Filter& f, int shift) {
    std::vector<const In*> rows(f.stride + 1);
    const __m128i zero = _mm_setzero_si128();
    const bool wide = has_avx2();
    for (int y = y0; y < y1; ++y) {
        const int16_t* w = f.w.data() + size_t(y) * f.stride;
        const Pair* wp = f.pairs.data() + size_t(y) * (f.stride / 2);
        for (int k = 0; k < f.stride; ++k)
            rows[k] = in.row(std::min(f.first[y] + k, in_rows - 1));
        Out* o = out.row(y - y0);
        size_t i = wide ? vertical_row_avx2(rows.data(), wp, f.stride, lanes, o, shift) : 0;
        if constexpr (sizeof(In) == 1) {
            for (; i + 16 <= lanes; i += 16) {
                __m128i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
                for (int k = 0; k < f.stride; k += 2) {
                    const __m128i a =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
                    const __m128i b =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i));
                    const __m128i lo = _mm_unpacklo_epi8(a, b), hi = _mm_unpackhi_epi8(a, b);
                    const __m128i wv = wp[k / 2].get();
                    s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), wv));
                    s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), wv));
                    s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), wv));
                    s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), wv));
                }
                store8(o + i, round_shift(s0, shift), round_shift(s1, shift));
                store8(o + i + 8, round_shift(s2, shift), round_shift(s3, shift));
            }
        }
        for (; i + 8 <= lanes; i += 8) {
            __m128i lo = zero, hi = zero;
            for (int k = 0; k < f.stride; k += 2) {
                const __m128i a = load8(rows[k] + i), b = load8(rows[k + 1] + i);
                const __m128i wv = wp[k / 2].get();
                lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), wv));
                hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), wv));
            }
            store8(o + i, round_shift(lo, shift), round_shift(hi, shift));
        }
        for (; i < lanes; ++i) {
            int acc = 0;
            for (int k = 0; k < f.stride; ++k)
                acc += w[k] * int(rows[k][i]);
            store1(o + i, (acc + (1 << (shift - 1))) >> shift);
        }
    }
}

// Horizontal pass over `rows` rows of pixels of four channels: two taps per step.
template <class In, class Out>
void horizontal_pass4(Plane<const In> in, Plane<Out> out, int rows, int out_w, const Filter& f,
                      int shift) {
    for (int y = 0; y < rows; ++y) {
        const In* src = in.row(y);
        Out* o = out.row(y);
        for (int x = 0; x < out_w; ++x) {
            const Pair* wp = f.pairs.data() + size_t(x) * (f.stride / 2);
            const In* p = src + size_t(f.first[x]) * 4;
            __m128i acc = _mm_setzero_si128();
            for (int k = 0; k < f.stride / 2; ++k, p += 8) {
                const __m128i two = load8(p); // pixels 2k and 2k + 1
                const __m128i mixed = _mm_unpacklo_epi16(two, _mm_srli_si128(two, 8));
                acc = _mm_add_epi32(acc, _mm_madd_epi16(mixed, wp[k].get()));
            }
            acc = round_shift(acc, shift);
            const __m128i packed = _mm_packs_epi32(acc, acc);
            if constexpr (sizeof(Out) == 2)
                _mm_storel_epi64(reinterpret_cast<__m128i*>(o + size_t(x) * 4), packed);
            else {
                const int v = _mm_cvtsi128_si32(_mm_packus_epi16(packed, packed));
                std::memcpy(o + size_t(x) * 4, &v, 4);
            }
        }
    }
}

// Horizontal pass over one-channel rows: eight taps per step.
template <class In, class Out>
void horizontal_pass1(Plane<const In> in, Plane<Out> out, int rows, int out_w, const Filter& f,
                      int shift) {
    for (int y = 0; y < rows; ++y) {
        const In* src = in.row(y);
        Out* o = out.row(y);
        for (int x = 0; x < out_w; ++x) {
            const int16_t* w = f.w.data() + size_t(x) * f.stride;
            const In* p = src + f.first[x];
            __m128i acc = _mm_setzero_si128();
            for (int k = 0; k < f.stride; k += 8)
                acc = _mm_add_epi32(
                    acc, _mm_madd_epi16(load8(p + k),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + k))));
            acc = _mm_add_epi32(acc, _mm_srli_si128(acc, 8));
            acc = _mm_add_epi32(acc, _mm_srli_si128(acc, 4));
            store1(o + x, (_mm_cvtsi128_si32(acc) + (1 << (shift - 1))) >> shift);
        }
    }
}

template <class In, class Out>
void horizontal_pass(int ch, Plane<const In> in, Plane<Out> out, int rows, int out_w,
                     const Filter& f, int shift) {
    if (ch == 4)
        horizontal_pass4(in, out, rows, out_w, f, shift);
    else
        horizontal_pass1(in, out, rows, out_w, f, shift);
}

// A premultiplied colour channel never exceeds its alpha.
void clamp_to_alpha(QImage& img) {
    const int w = img.width();
    for (int y = 0; y < img.height(); ++y) {
        uint8_t* row = img.scanLine(y);
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x * 4));
            __m128i a = _mm_srli_epi32(v, 24);
            a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
            a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x * 4), _mm_min_epu8(v, a));
        }
        for (; x < w; ++x) {
            uint8_t* p = row + x * 4;
            for (int c = 0; c < 3; ++c)
                p[c] = std::min(p[c], p[3]);
        }
    }
}

// Scratch of n samples: padding taps read its slack with weight 0. Small scratch is kept
// per slot between calls, since a to-do row would otherwise map and fault in fresh pages
// for every row it shrinks; card-sized scratch is freed after each call, so a resting
// program holds no megabytes of it.
constexpr size_t KEPT_SCRATCH_BYTES = 512 * 1024;
using KeptScratch = std::array<std::vector<std::max_align_t>, 2>;
thread_local KeptScratch* kept_scratch = nullptr;

template <class T> class Scratch {
public:
    Scratch(size_t n, int slot) {
        const size_t units =
            (n * sizeof(T) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
        if (units * sizeof(std::max_align_t) <= KEPT_SCRATCH_BYTES) {
            std::vector<std::max_align_t>& buf =
                platform::thread_cache(kept_scratch).at(size_t(slot));
            if (buf.size() < units)
                buf.resize(units);
            _p = reinterpret_cast<T*>(buf.data());
        } else {
            _owned.reset(new T[n]);
            _p = _owned.get();
        }
    }
    T* get() const { return _p; }

private:
    std::unique_ptr<T[]> _owned;
    T* _p = nullptr;
};

template <class T> Scratch<T> scratch(size_t n, int slot) {
    return Scratch<T>(n, slot);
}

// Output rows computed per block when the vertical pass goes first: the intermediate
// then holds a block of rows (about 130 KB for a card 1020 pixels wide), not the whole
// image, and stays in the cache between the two passes.
constexpr int BLOCK_ROWS = 16;
// Output pixels times vertical taps above which a shrink is split between two threads:
// a 340 x 380 card from its 1020 x 1140 drawing is 2.3 million.
constexpr size_t PARALLEL_WORK = 1'000'000;

// Both passes over an image of `ch` interleaved byte channels. The pass that gathers
// (horizontal) costs about twice the one that streams whole rows, so the order that
// gives it less work goes first: rows-then-columns when shrinking, the other way round
// when enlarging.
void lanczos_channels(const QImage& src, QImage& dst, int ch) {
    const int sw = src.width(), sh = src.height(), dw = dst.width(), dh = dst.height();
    const std::shared_ptr<const Filter> filter_x = filter_for(sw, dw, ch == 4 ? 2 : 8);
    const std::shared_ptr<const Filter> filter_y = filter_for(sh, dh, 2);
    const Filter& fx = *filter_x;
    const Filter& fy = *filter_y;
    const double vertical_first = double(dh) * sw * fy.stride + 2.0 * dh * dw * fx.stride;
    const double horizontal_first = 2.0 * sh * dw * fx.stride + double(dh) * dw * fy.stride;
    const int first_shift = WEIGHT_BITS - MID_BITS, second_shift = WEIGHT_BITS + MID_BITS;
    const Plane<const uint8_t> in{src.constBits(), size_t(src.bytesPerLine())};
    const size_t slack = size_t(fx.stride + 8) * ch;
    if (vertical_first <= horizontal_first) {
        // Blocks of rows of sw pixels, with slack for the padding taps of the horizontal
        // pass. Each output row depends on its own intermediate row only.
        const size_t stride = size_t(sw) * ch + slack;
        uint8_t* const dst_bits = dst.bits(); // detached here, before any thread writes
        const size_t dst_stride = size_t(dst.bytesPerLine());
        auto blocks = [&](int first_block, int end_block) {
            const auto mid = scratch<int16_t>(size_t(std::min(dh, BLOCK_ROWS)) * stride, 0);
            for (int b = first_block; b < end_block; ++b) {
                const int y0 = b * BLOCK_ROWS, y1 = std::min(dh, y0 + BLOCK_ROWS);
                vertical_pass<uint8_t, int16_t>(in, sh, Plane<int16_t>{mid.get(), stride}, y0, y1,
                                                size_t(sw) * ch, fy, first_shift);
                const Plane<uint8_t> out{dst_bits + size_t(y0) * dst_stride, dst_stride};
                horizontal_pass<int16_t, uint8_t>(ch, Plane<const int16_t>{mid.get(), stride}, out,
                                                  y1 - y0, dw, fx, second_shift);
            }
        };
        const int count = (dh + BLOCK_ROWS - 1) / BLOCK_ROWS;
        // A card-sized shrink takes a few milliseconds: a second thread takes the lower
        // half of the blocks (each output row is computed alone, so the result is the
        // same). Smaller ones, to-do rows and menus, are not worth starting a thread for.
        int split = count;
        bool helped = false;
        std::thread helper;
        if (size_t(dw) * dh * fy.stride >= PARALLEL_WORK && count > 1) {
            split = count / 2;
            try {
                helper = std::thread([&] {
                    const platform::ThreadCachesScope caches;
                    try {
                        blocks(split, count);
                        helped = true;
                    } catch (...) {
                        // out of memory there: this thread does those blocks below
                    }
                });
            } catch (const std::system_error&) {
                // no thread to be had: this one does them all
            }
        }
        {
            struct Join {
                std::thread& t;
                ~Join() {
                    if (t.joinable())
                        t.join();
                }
            } join{helper}; // also when this thread's half throws
            blocks(0, split);
        }
        if (!helped)
            blocks(split, count);
    } else {
        // The source rows get the slack in a copy; the copies are small next to the work.
        const size_t in_stride = size_t(sw) * ch + slack;
        const auto padded = scratch<uint8_t>(size_t(sh) * in_stride, 1);
        for (int y = 0; y < sh; ++y)
            std::memcpy(padded.get() + size_t(y) * in_stride, src.constScanLine(y),
                        size_t(sw) * ch);
        const size_t stride = size_t(dw) * ch;
        const auto mid = scratch<int16_t>(size_t(sh) * stride + 8, 0);
        horizontal_pass<uint8_t, int16_t>(ch, Plane<const uint8_t>{padded.get(), in_stride},
                                          Plane<int16_t>{mid.get(), stride}, sh, dw, fx,
                                          first_shift);
        const Plane<uint8_t> out{dst.bits(), size_t(dst.bytesPerLine())};
        vertical_pass<int16_t, uint8_t>(Plane<const int16_t>{mid.get(), stride}, sh, out, 0, dh,
                                        stride, fy, second_shift);
    }
    if (ch == 4)
        clamp_to_alpha(dst);
}

inline uint8_t to_byte(float v) {
    return uint8_t(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

// ---- Gaussian ------------------------------------------------------------------------

// Float buffers kept between calls: a render blurs the same sizes every time, and fresh
// multi-megabyte allocations would cost a page fault per 4 KiB on every call. All
// drawing runs on one thread; the pool is per thread all the same.
std::vector<std::vector<float>>& spare_buffers() {
    thread_local std::vector<std::vector<float>>* spare = nullptr;
    return platform::thread_cache(spare);
}

// A buffer of n floats with unspecified contents.
std::vector<float> take(size_t n) {
    auto& spare = spare_buffers();
    std::vector<float> v;
    if (!spare.empty()) {
        auto best = spare.begin();
        for (auto it = spare.begin(); it != spare.end(); ++it)
            if ((it->capacity() >= n &&
                 (best->capacity() < n || it->capacity() < best->capacity())) ||
                (best->capacity() < n && it->capacity() > best->capacity()))
                best = it;
        v = std::move(*best);
        spare.erase(best);
    }
    v.resize(n);
    return v;
}

void give(std::vector<float>&& v) {
    constexpr size_t MAX_SPARE = 8;
    auto& spare = spare_buffers();
    if (spare.size() < MAX_SPARE && v.capacity() > 0)
        spare.push_back(std::move(v));
    v = {};
}

// One pass of an extended box (Gwosdek et al.): a box of radius r plus the two taps at
// r + 1 weighted by alpha, which hits the wanted variance exactly, so three passes have
// exactly the Gaussian's variance whatever sigma is.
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

// Below this sigma a sampled kernel is used instead of boxes; from DECIMATE_SIGMA on the
// blur runs on a grid coarser by trunc(sigma / 4), where the Gaussian is still at least
// four cells wide, and is interpolated back linearly: the error stays below one level.
constexpr double SMALL_SIGMA = 2.0;
constexpr double DECIMATE_SIGMA = 8.0;

// Lines are laid out so that the samples of one position of all lines are contiguous,
// data[pos * width + lane], and every step works on a whole row of lanes. A buffer
// covers the positions [start, start + len).
struct Lines {
    std::vector<float> data;
    int start = 0;
    int len = 0;
    const float* at(int pos) const { return data.data() + size_t(pos - start) * width; }
    size_t width = 0;
};

// out = inner * sum + outer * (lo + hi), then sum += hi - drop; null rows read as zero.
void box_step(float* out, float* sum, const float* lo, const float* hi, const float* drop,
              size_t width, float inner, float outer) {
    static const float zero_row[4] = {0, 0, 0, 0};
    const size_t lo_step = lo ? 4 : 0, hi_step = hi ? 4 : 0, drop_step = drop ? 4 : 0;
    const float* l = lo ? lo : zero_row;
    const float* h = hi ? hi : zero_row;
    const float* d = drop ? drop : zero_row;
    const __m128 vi = _mm_set1_ps(inner), vo = _mm_set1_ps(outer);
    size_t i = 0;
    for (; i + 4 <= width; i += 4, l += lo_step, h += hi_step, d += drop_step) {
        const __m128 s = _mm_loadu_ps(sum + i);
        const __m128 hv = _mm_loadu_ps(h);
        const __m128 ends = _mm_add_ps(_mm_loadu_ps(l), hv);
        _mm_storeu_ps(out + i, _mm_add_ps(_mm_mul_ps(vi, s), _mm_mul_ps(vo, ends)));
        _mm_storeu_ps(sum + i, _mm_add_ps(s, _mm_sub_ps(hv, _mm_loadu_ps(d))));
    }
    for (; i < width; ++i) {
        const float lv = lo ? lo[i] : 0.0f, hv = hi ? hi[i] : 0.0f, dv = drop ? drop[i] : 0.0f;
        out[i] = inner * sum[i] + outer * (lv + hv);
        sum[i] += hv - dv;
    }
}

// One box pass from `in` onto the positions [start, start + len). Positions that `in`
// does not cover follow the edge rule; only the first pass reads any, because each pass
// is computed over a domain grown by the reach of the passes after it. So three passes
// equal one convolution of the zero- or edge-extended input with the three boxes.
void box_lines(const Lines& in, Lines& out, int start, int len, const BoxPass& p, BlurEdge edge) {
    const size_t width = in.width;
    out.start = start;
    out.len = len;
    out.width = width;
    if (out.data.capacity() < size_t(len) * width)
        out.data = take(size_t(len) * width);
    out.data.resize(size_t(len) * width);
    std::vector<float> sum = take(width);
    std::fill(sum.begin(), sum.end(), 0.0f);
    auto at = [&](int pos) -> const float* {
        if (pos < in.start || pos >= in.start + in.len) {
            if (edge == BlurEdge::zero)
                return nullptr;
            pos = std::clamp(pos, in.start, in.start + in.len - 1);
        }
        return in.at(pos);
    };
    for (int k = start - p.r; k <= start + p.r; ++k)
        if (const float* v = at(k))
            for (size_t i = 0; i < width; ++i)
                sum[i] += v[i];
    for (int pos = start; pos < start + len; ++pos)
        box_step(out.data.data() + size_t(pos - start) * width, sum.data(), at(pos - p.r - 1),
                 at(pos + p.r + 1), at(pos - p.r), width, p.inner, p.outer);
    give(std::move(sum));
}

// Three box passes along the positions, onto [start, start + len).
void three_boxes(Lines& lines, int start, int len, const BoxPass& p, BlurEdge edge) {
    Lines a, b;
    const int g = p.r + 1;
    box_lines(lines, a, start - 2 * g, len + 4 * g, p, edge);
    box_lines(a, b, start - g, len + 2 * g, p, edge);
    box_lines(b, lines, start, len, p, edge);
    give(std::move(a.data));
    give(std::move(b.data));
}

// Direct convolution with a sampled Gaussian, for sigmas too small for boxes.
void kernel_lines(Lines& lines, double sigma, BlurEdge edge) {
    const int reach = int(std::ceil(4 * sigma));
    std::vector<float> k(2 * reach + 1);
    double sum = 0;
    for (int i = -reach; i <= reach; ++i)
        sum += std::exp(-i * i / (2 * sigma * sigma));
    for (int i = -reach; i <= reach; ++i)
        k[i + reach] = float(std::exp(-i * i / (2 * sigma * sigma)) / sum);
    const size_t width = lines.width;
    std::vector<float> out = take(size_t(lines.len) * width);
    std::fill(out.begin(), out.end(), 0.0f);
    for (int pos = 0; pos < lines.len; ++pos) {
        float* o = out.data() + size_t(pos) * width;
        for (int j = -reach; j <= reach; ++j) {
            int i = pos + j;
            if (i < 0 || i >= lines.len) {
                if (edge == BlurEdge::zero)
                    continue;
                i = std::clamp(i, 0, lines.len - 1);
            }
            const float* v = lines.data.data() + size_t(i) * width;
            const float kj = k[j + reach];
            for (size_t l = 0; l < width; ++l)
                o[l] += kj * v[l];
        }
    }
    lines.data.swap(out);
    give(std::move(out));
}

// Transposes h rows of w pixels of ch floats into w rows of h pixels.
std::vector<float> transpose(const std::vector<float>& in, int w, int h, int ch) {
    std::vector<float> out = take(in.size());
    constexpr int B = 32;
    for (int y0 = 0; y0 < h; y0 += B)
        for (int x0 = 0; x0 < w; x0 += B) {
            const int y1 = std::min(h, y0 + B), x1 = std::min(w, x0 + B);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    for (int c = 0; c < ch; ++c)
                        out[(size_t(x) * h + y) * ch + c] = in[(size_t(y) * w + x) * ch + c];
        }
    return out;
}

// Full resolution: columns, then rows through a transpose.
std::vector<float> blur_full(std::vector<float> data, int w, int h, int ch, double sigma,
                             BlurEdge edge) {
    const BoxPass p = box_pass(sigma * sigma / 3.0);
    for (int axis = 0; axis < 2; ++axis) {
        const int len = axis == 0 ? h : w, other = axis == 0 ? w : h;
        Lines lines{std::move(data), 0, len, size_t(other) * ch};
        if (sigma < SMALL_SIGMA)
            kernel_lines(lines, sigma, edge);
        else
            three_boxes(lines, 0, len, p, edge);
        data = transpose(lines.data, other, len, ch);
        give(std::move(lines.data));
    }
    return data;
}

// The coarse grid of a blur: cell means over k x k pixels of an image of w x h pixels
// and ch channels. Cells are indexed from x0 and y0 (negative: cells beyond the image),
// row by row, nx_all cells of ch floats per row.
struct Grid {
    Lines rows; // positions: cell rows; lanes: nx_all * ch
    int x0 = 0, nx_all = 0, ch = 1;
    int k = 1, nx = 0, ny = 0;
    const float* cell_row(int y) const { return rows.at(y); }
};

// The cell means along x of one pixel row y (0 <= y < h): nx_all * ch floats.
using RowCells = std::function<void(int y, float* cells)>;

// Stacks k pixel rows per cell row, for the cell rows [-pad, ny + pad); rows beyond the
// image follow the edge rule (an extended edge repeats its row).
Grid build_grid(int w, int h, int ch, int k, int pad, BlurEdge edge, const RowCells& row_cells) {
    Grid g;
    g.k = k;
    g.ch = ch;
    g.nx = (w + k - 1) / k;
    g.ny = (h + k - 1) / k;
    g.x0 = -pad;
    g.nx_all = g.nx + 2 * pad;
    const size_t lanes = size_t(g.nx_all) * ch;
    const int rows = g.ny + 2 * pad;
    g.rows = Lines{take(size_t(rows) * lanes), -pad, rows, lanes};
    std::fill(g.rows.data.begin(), g.rows.data.end(), 0.0f);
    std::vector<float> one = take(lanes);
    auto stack = [&](int y, float* out, float weight) {
        row_cells(y, one.data());
        for (size_t i = 0; i < lanes; ++i)
            out[i] += weight * one[i];
    };
    for (int cy = -pad; cy < g.ny + pad; ++cy) {
        float* out = g.rows.data.data() + size_t(cy + pad) * lanes;
        const int y0 = cy * k, y1 = y0 + k;
        if (y1 <= 0 || y0 >= h) { // wholly beyond the image
            if (edge == BlurEdge::extend)
                stack(y1 <= 0 ? 0 : h - 1, out, 1.0f);
            continue;
        }
        for (int y = y0; y < y1; ++y)
            if (y >= 0 && y < h)
                stack(y, out, 1.0f / k);
            else if (edge == BlurEdge::extend)
                stack(std::clamp(y, 0, h - 1), out, 1.0f / k);
    }
    give(std::move(one));
    return g;
}

// Sum of n bytes.
int sum_bytes(const uint8_t* p, int n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero;
    int i = 0;
    for (; i + 16 <= n; i += 16)
        acc = _mm_add_epi64(
            acc, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), zero));
    int total = _mm_cvtsi128_si32(acc) + _mm_cvtsi128_si32(_mm_srli_si128(acc, 8));
    for (; i < n; ++i)
        total += p[i];
    return total;
}

// Channel sums of n pixels of four bytes, as four int32.
__m128i sum_pixels4(const uint8_t* p, int n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i * 4));
        const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
        const __m128i s16 = _mm_add_epi16(lo, hi); // pixels (0 + 1, 2 + 3) per channel
        acc = _mm_add_epi32(acc, _mm_unpacklo_epi16(s16, zero));
        acc = _mm_add_epi32(acc, _mm_unpackhi_epi16(s16, zero));
    }
    for (; i < n; ++i)
        acc = _mm_add_epi32(
            acc, _mm_unpacklo_epi16(
                     _mm_unpacklo_epi8(_mm_cvtsi32_si128(*reinterpret_cast<const int*>(p + i * 4)),
                                       zero),
                     zero));
    return acc;
}

// The cell means of an image row of bytes, for the cells [x0, x0 + n).
void byte_row_cells(const uint8_t* row, int w, int ch, int k, int x0, int n, BlurEdge edge,
                    float* cells) {
    const float scale = 1.0f / k;
    for (int c = 0; c < n; ++c) {
        float* o = cells + size_t(c) * ch;
        const int p0 = (x0 + c) * k, p1 = p0 + k;
        for (int j = 0; j < ch; ++j)
            o[j] = 0.0f;
        if (p1 <= 0 || p0 >= w) {
            if (edge == BlurEdge::extend) {
                const uint8_t* px = row + size_t(p1 <= 0 ? 0 : w - 1) * ch;
                for (int j = 0; j < ch; ++j)
                    o[j] = px[j];
            }
            continue;
        }
        if (p0 >= 0 && p1 <= w) { // inside the image
            if (ch == 1) {
                o[0] = sum_bytes(row + p0, k) * scale;
            } else {
                _mm_storeu_ps(o, _mm_mul_ps(_mm_cvtepi32_ps(sum_pixels4(row + size_t(p0) * 4, k)),
                                            _mm_set1_ps(scale)));
            }
            continue;
        }
        int acc[4] = {0, 0, 0, 0};
        for (int p = p0; p < p1; ++p) {
            if ((p < 0 || p >= w) && edge == BlurEdge::zero)
                continue;
            const uint8_t* px = row + size_t(std::clamp(p, 0, w - 1)) * ch;
            for (int j = 0; j < ch; ++j)
                acc[j] += px[j];
        }
        for (int j = 0; j < ch; ++j)
            o[j] = acc[j] * scale;
    }
}

// Floats to bytes, rounded and clamped.
void to_bytes(const float* in, uint8_t* out, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_cvtps_epi32(_mm_loadu_ps(in + i));
        const __m128i b = _mm_cvtps_epi32(_mm_loadu_ps(in + i + 4));
        const __m128i c = _mm_cvtps_epi32(_mm_loadu_ps(in + i + 8));
        const __m128i d = _mm_cvtps_epi32(_mm_loadu_ps(in + i + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d)));
    }
    for (; i < n; ++i)
        out[i] = to_byte(in[i]);
}

// The grid's blur at sigma / k, minus the spread of the cell means and of the
// interpolation; onto the cells [-1, n + 1) of each axis, all the interpolation reads.
void blur_grid(Grid& g, double sigma) {
    const int k = g.k;
    const double own = (k * k - 1) / 12.0 + k * k / 6.0;
    const double coarse = std::sqrt(std::max(1.0, sigma * sigma - own)) / k;
    const BoxPass p = box_pass(coarse * coarse / 3.0);
    // Along y; the padding covers every read, so the edge rule never applies.
    three_boxes(g.rows, -1, g.ny + 2, p, BlurEdge::zero);
    // Along x through a transpose: nx_all rows of ny + 2 cells.
    Lines cols{transpose(g.rows.data, g.nx_all, g.ny + 2, g.ch), g.x0, g.nx_all,
               size_t(g.ny + 2) * g.ch};
    three_boxes(cols, -1, g.nx + 2, p, BlurEdge::zero);
    give(std::move(g.rows.data));
    g.rows = Lines{transpose(cols.data, g.ny + 2, g.nx + 2, g.ch), -1, g.ny + 2,
                   size_t(g.nx + 2) * g.ch};
    give(std::move(cols.data));
    g.x0 = -1;
    g.nx_all = g.nx + 2;
}

// Pixel rows of a blurred grid by linear interpolation between cell centres, which lie
// at (c + 0.5) * k - 0.5.
class GridRows {
public:
    GridRows(const Grid& g, int w) : _g(g), _w(w), _tmp(take(size_t(g.nx_all) * g.ch)) {
        _cell.resize(w);
        _frac.resize(w);
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / g.k - 0.5;
            _cell[x] = int(std::floor(u));
            _frac[x] = float(u - _cell[x]);
        }
    }
    ~GridRows() { give(std::move(_tmp)); }
    GridRows(const GridRows&) = delete;
    GridRows& operator=(const GridRows&) = delete;

    // Channels of the pixels x0 .. x1 of row y, as floats.
    void row(int y, int x0, int x1, float* out) {
        const int ch = _g.ch;
        const double u = (y + 0.5) / _g.k - 0.5;
        const int cy = int(std::floor(u));
        const __m128 fy = _mm_set1_ps(float(u - cy));
        const float* a = _g.cell_row(cy);
        const float* b = _g.cell_row(cy + 1);
        const size_t lanes = size_t(_g.nx_all) * ch;
        size_t i = 0;
        for (; i + 4 <= lanes; i += 4) {
            const __m128 av = _mm_loadu_ps(a + i);
            _mm_storeu_ps(_tmp.data() + i,
                          _mm_add_ps(av, _mm_mul_ps(fy, _mm_sub_ps(_mm_loadu_ps(b + i), av))));
        }
        for (; i < lanes; ++i)
            _tmp[i] = a[i] + _mm_cvtss_f32(fy) * (b[i] - a[i]);
        // Along x: runs of pixels between the same two cell centres.
        int x = x0;
        while (x <= x1) {
            const int c = _cell[x];
            int end = x;
            while (end < x1 && _cell[end + 1] == c)
                ++end;
            const float* ca = _tmp.data() + size_t(c - _g.x0) * ch;
            if (ch == 4) {
                const __m128 av = _mm_loadu_ps(ca), dv = _mm_sub_ps(_mm_loadu_ps(ca + 4), av);
                for (int p = x; p <= end; ++p)
                    _mm_storeu_ps(out + size_t(p - x0) * 4,
                                  _mm_add_ps(av, _mm_mul_ps(_mm_set1_ps(_frac[p]), dv)));
            } else {
                const __m128 av = _mm_set1_ps(ca[0]), dv = _mm_set1_ps(ca[1] - ca[0]);
                int p = x;
                for (; p + 4 <= end + 1; p += 4)
                    _mm_storeu_ps(out + (p - x0),
                                  _mm_add_ps(av, _mm_mul_ps(_mm_loadu_ps(&_frac[p]), dv)));
                for (; p <= end; ++p)
                    out[p - x0] = ca[0] + _frac[p] * (ca[1] - ca[0]);
            }
            x = end + 1;
        }
    }

private:
    const Grid& _g;
    int _w;
    std::vector<float> _tmp;
    std::vector<int> _cell;
    std::vector<float> _frac;
};

// The cell size for sigma: the Gaussian stays at least four cells wide.
int cell_size(double sigma) {
    return sigma >= DECIMATE_SIGMA ? int(sigma / 4) : 1;
}

// Cells beyond the image that three passes at sigma / k may read.
int grid_pad(double sigma, int k) {
    const double coarse = sigma / k;
    const BoxPass p = box_pass(coarse * coarse / 3.0);
    return 3 * (p.r + 1) + 2;
}

} // namespace

QImage lanczos_resize(const QImage& src, int w, int h) {
    if (src.isNull() || w <= 0 || h <= 0)
        return {};
    if (src.format() == QImage::Format_Grayscale8) {
        QImage dst(w, h, QImage::Format_Grayscale8);
        lanczos_channels(src, dst, 1);
        return dst;
    }
    const QImage in = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage dst(w, h, QImage::Format_ARGB32_Premultiplied);
    lanczos_channels(in, dst, 4);
    return dst;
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
    if (sigma <= 0)
        return in.copy();
    QImage dst(w, h, in.format());
    const int k = cell_size(sigma);
    if (k > 1) {
        const int pad = grid_pad(sigma, k);
        Grid g = build_grid(w, h, ch, k, pad, edge, [&](int y, float* cells) {
            byte_row_cells(in.constScanLine(y), w, ch, k, -pad, (w + k - 1) / k + 2 * pad, edge,
                           cells);
        });
        blur_grid(g, sigma);
        GridRows rows(g, w);
        std::vector<float> line = take(size_t(w) * ch);
        for (int y = 0; y < h; ++y) {
            rows.row(y, 0, w - 1, line.data());
            to_bytes(line.data(), dst.scanLine(y), size_t(w) * ch);
        }
        give(std::move(line));
        give(std::move(g.rows.data));
    } else {
        std::vector<float> data = take(size_t(w) * h * ch);
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = in.constScanLine(y);
            std::copy(row, row + size_t(w) * ch, data.begin() + size_t(y) * w * ch);
        }
        data = blur_full(std::move(data), w, h, ch, sigma, edge);
        for (int y = 0; y < h; ++y)
            to_bytes(data.data() + size_t(y) * w * ch, dst.scanLine(y), size_t(w) * ch);
        give(std::move(data));
    }
    if (in.format() == QImage::Format_RGB32) // the unused byte stays 0xff
        for (int y = 0; y < h; ++y) {
            uint32_t* row = reinterpret_cast<uint32_t*>(dst.scanLine(y));
            for (int x = 0; x < w; ++x)
                row[x] |= 0xff000000u;
        }
    return dst;
}

struct BlurredSpans::Impl {
    std::unique_ptr<Grid> grid;
    std::unique_ptr<GridRows> rows;
    std::vector<float> full; // the reach at full resolution, for small sigmas
};

BlurredSpans::BlurredSpans(int w, int h, int top, std::vector<std::pair<int, int>> spans,
                           double sigma)
    : _d(std::make_unique<Impl>()) {
    const double sig = std::max(0.0, sigma);
    // The rows and columns that the mask covers, then how far the blur carries it.
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (size_t i = 0; i < spans.size(); ++i) {
        const int y = top + int(i);
        auto& [a, b] = spans[i];
        a = std::max(a, 0);
        b = std::min(b, w - 1);
        if (y < 0 || y >= h || a > b)
            continue;
        x0 = std::min(x0, a);
        x1 = std::max(x1, b);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    if (x0 > x1)
        return;
    const int k = cell_size(sig);
    int reach = 0;
    if (sig > 0)
        reach = k > 1 ? (grid_pad(sig, k) + 2) * k
                      : (sig < SMALL_SIGMA ? int(std::ceil(4 * sig))
                                           : 3 * (box_pass(sig * sig / 3).r + 1));
    _reach = QRect(QPoint(std::max(0, x0 - reach), std::max(0, y0 - reach)),
                   QPoint(std::min(w - 1, x1 + reach), std::min(h - 1, y1 + reach)));
    auto span_of = [&](int y) -> std::pair<int, int> {
        const int i = y - top;
        return i >= 0 && i < int(spans.size()) ? spans[i] : std::pair<int, int>(0, -1);
    };
    if (k > 1) {
        // Coverage of each cell straight from the spans: no full-size mask is needed.
        const int pad = grid_pad(sig, k);
        auto grid = std::make_unique<Grid>(
            build_grid(w, h, 1, k, pad, BlurEdge::zero, [&](int y, float* cells) {
                const int n = (w + k - 1) / k + 2 * pad;
                std::fill(cells, cells + n, 0.0f);
                const auto [a, b] = span_of(y);
                for (int c = a / k; a <= b && c <= b / k; ++c) {
                    const int lo = std::max(a, c * k), hi = std::min(b, c * k + k - 1);
                    cells[c + pad] += float(hi - lo + 1) / k;
                }
            }));
        blur_grid(*grid, sig);
        _d->grid = std::move(grid);
        _d->rows = std::make_unique<GridRows>(*_d->grid, w);
    } else {
        // Full resolution over the reach of the blur; beyond it, and beyond the image,
        // the mask is zero.
        const int rw = _reach.width(), rh = _reach.height();
        std::vector<float> mask = take(size_t(rw) * rh);
        std::fill(mask.begin(), mask.end(), 0.0f);
        for (int y = _reach.top(); y <= _reach.bottom(); ++y) {
            const auto [a, b] = span_of(y);
            for (int x = a; x <= b; ++x)
                mask[size_t(y - _reach.top()) * rw + (x - _reach.left())] = 1.0f;
        }
        _d->full =
            sig > 0 ? blur_full(std::move(mask), rw, rh, 1, sig, BlurEdge::zero) : std::move(mask);
    }
}

BlurredSpans::~BlurredSpans() {
    _d->rows.reset();
    if (_d->grid)
        give(std::move(_d->grid->rows.data));
    give(std::move(_d->full));
}

void BlurredSpans::row(int y, int x0, int x1, float* out) const {
    if (_d->grid) {
        _d->rows->row(y, x0, x1, out);
        return;
    }
    const float* src = _d->full.data() + size_t(y - _reach.top()) * _reach.width();
    for (int x = x0; x <= x1; ++x)
        out[x - x0] = src[x - _reach.left()];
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

void release_raster_scratch() {
    if (kept_scratch == nullptr)
        return;
    for (auto& buf : *kept_scratch)
        std::vector<std::max_align_t>().swap(buf);
}

} // namespace pindrel
