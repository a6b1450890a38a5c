// Raster kernels and text placement against the floor: one plain copy of a card-sized
// RGBA image (1020 x 1140 x 4 = 4,651,200 bytes) between buffers that rotate through
// 150 MB, so the copy always goes to memory. Each figure is printed as a ratio to it.
#include "render/draw/draw.h"
#include "render/draw/image_font.h"
#include "render/draw/raster.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace pindrel;

namespace {

constexpr size_t CARD_BYTES = size_t(1020) * 1140 * 4;

// The pixels are written as 32-bit QRgb values and converted only at the end, so the row loop
// stays valid for one-byte formats such as Grayscale8. qRgb sets alpha to 255, which makes every
// pixel opaque and so valid as premultiplied. The same seed repeats the same image from run to
// run.
QImage noise(int w, int h, QImage::Format format, unsigned seed) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgb(int(rng() % 256), int(rng() % 256), int(rng() % 256));
    }
    return img.convertToFormat(format);
}

void BM_floor_copy(benchmark::State& state) {
    // Integer division gives 150,000,000 / 4,651,200 = 32 buffers. Filling them with 1 here
    // touches their pages before the timing starts.
    const size_t count = 150'000'000 / CARD_BYTES;
    std::vector<std::vector<uint8_t>> buffers(count, std::vector<uint8_t>(CARD_BYTES, 1));
    size_t i = 0;
    for (auto _ : state) {
        // Pass i copies buffer i into buffer i + 1, modulo 32, so pass 31 copies buffer 31 into
        // buffer 0. Source and destination are never the same buffer, as memcpy requires.
        uint8_t* dst = buffers[(i + 1) % count].data();
        std::memcpy(dst, buffers[i % count].data(), CARD_BYTES);
        // Letting the pointer escape and then clobbering memory keeps the compiler from dropping a
        // copy whose result nobody reads.
        benchmark::DoNotOptimize(dst);
        benchmark::ClobberMemory();
        ++i;
    }
}

void BM_lanczos_card_down(benchmark::State& state) {
    // The input is built outside the loop, so only the resize is timed: exactly 3 to 1 on both
    // axes.
    const QImage img = noise(1020, 1140, QImage::Format_ARGB32_Premultiplied, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(lanczos_resize(img, 340, 380));
}

void BM_lanczos_backdrop_up(benchmark::State& state) {
    const QImage img = noise(340, 380, QImage::Format_ARGB32_Premultiplied, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(lanczos_resize(img, 1020, 1140));
}

void BM_lanczos_menu_down(benchmark::State& state) {
    const QImage img = noise(880, 668, QImage::Format_ARGB32_Premultiplied, 3);
    for (auto _ : state)
        benchmark::DoNotOptimize(lanczos_resize(img, 440, 334));
}

void BM_gaussian_backdrop_18(benchmark::State& state) {
    const QImage img = noise(340, 380, QImage::Format_RGB32, 4);
    for (auto _ : state)
        benchmark::DoNotOptimize(gaussian_blur(img, 18));
}

void BM_gaussian_gray_255(benchmark::State& state) {
    const QImage img = noise(1020, 1140, QImage::Format_Grayscale8, 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(gaussian_blur(img, 255, BlurEdge::zero));
}

void BM_soft_glow_card(benchmark::State& state) {
    QImage img(1020, 1140, QImage::Format_ARGB32_Premultiplied);
    img.fill(qRgb(255, 246, 206));
    const double W = 1020, H = 1140;
    for (auto _ : state)
        benchmark::DoNotOptimize(soft_glow(img, Box{-0.2 * W, -0.35 * H, 1.2 * W, 0.35 * H},
                                           QColor(255, 250, 230, 60), 255));
}

void BM_soft_glow_ink_wash(benchmark::State& state) {
    QImage img(1020, 1140, QImage::Format_ARGB32_Premultiplied);
    img.fill(qRgb(248, 243, 230));
    const double W = 1020, H = 1140;
    for (auto _ : state)
        benchmark::DoNotOptimize(soft_glow(img, Box{-0.25 * W, 0.55 * H, 0.4 * W, 1.3 * H},
                                           QColor(90, 80, 60, 26), 306));
}

// A row's text (45 px) and the same at the largest ui scale (67 px, past Qt's
// glyph cache), each drawn into a card-row image.
void BM_txt_left(benchmark::State& state) {
    const int px = int(state.range(0));
    // Multiplying before dividing matters in integers: this gives 1243 x 176, while 14 / 10 taken
    // first would be 1. Both font sizes draw into an image of this size.
    QImage img(888 * 14 / 10, 126 * 14 / 10, QImage::Format_ARGB32_Premultiplied);
    img.fill(qRgb(255, 253, 242));
    const QFont& font = image_font("楷体", px);
    const QString text = QString::fromUtf8("买牛奶和面包 Buy milk");
    // Declared after the image so that it is destroyed first; a QPainter must not outlive the
    // device it paints on.
    QPainter d;
    begin_replace_painter(d, img);
    for (auto _ : state) {
        txt_left(d, 150, 88, text, font, QColor(90, 74, 38));
        benchmark::ClobberMemory();
    }
}

// No benchmark here sets a unit, so times are in nanoseconds. The reporter's ratios and its
// conversion to milliseconds rely on that; a Unit() on one of them would skew its figure.
BENCHMARK(BM_floor_copy);
BENCHMARK(BM_lanczos_card_down);
BENCHMARK(BM_lanczos_backdrop_up);
BENCHMARK(BM_lanczos_menu_down);
BENCHMARK(BM_gaussian_backdrop_18);
BENCHMARK(BM_gaussian_gray_255);
BENCHMARK(BM_soft_glow_card);
BENCHMARK(BM_soft_glow_ink_wash);
BENCHMARK(BM_txt_left)->Arg(45)->Arg(67);

// Collects the medians and prints them relative to the floor at the end.
class FloorReporter : public benchmark::ConsoleReporter {
public:
    // With repetitions the median aggregate is stored; a single unrepeated run stands in for its
    // own median. Arguments join the key after a slash, as in "BM_txt_left/45".
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                _medians[r.run_name.function_name +
                         (r.run_name.args.empty() ? "" : "/" + r.run_name.args)] =
                    r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && r.repetitions <= 1)
                _medians.emplace(r.run_name.function_name +
                                     (r.run_name.args.empty() ? "" : "/" + r.run_name.args),
                                 r.GetAdjustedRealTime());
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto floor = _medians.find("BM_floor_copy");
        // Without a floor, for instance when a filter leaves it out, there is nothing to divide by
        // and the table is skipped. With a floor of 1,500,000 ns, a median of 3,000,000 ns prints
        // as 2.00.
        if (floor == _medians.end() || floor->second <= 0)
            return;
        std::printf("\nMedians in floors (one floor = %.3f ms):\n", floor->second / 1e6);
        for (const auto& [name, t] : _medians)
            std::printf("  %-28s %6.2f\n", name.c_str(), t / floor->second);
    }

private:
    std::map<std::string, double> _medians;
};

} // namespace

int main(int argc, char** argv) {
    // Must precede the application object, which picks its platform plugin on construction. This
    // replaces any value already set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<char*> args(argv, argv + argc);
    // The strings are named locals because the argument list holds bare pointers into them. Added
    // last, these flags win over the same flags given on the command line.
    std::string reps = "--benchmark_repetitions=7";
    std::string only = "--benchmark_report_aggregates_only=true";
    args.push_back(reps.data());
    args.push_back(only.data());
    int n = int(args.size());
    benchmark::Initialize(&n, args.data());
    FloorReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
