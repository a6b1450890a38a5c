// Card render times against a floor measured in the same run: copying one 1020 x 1140
// RGBA image (the full-size card of a 340 x 380 note) between buffers that rotate
// through 150 MB, so the copy never runs from cache. Medians; the ratios are printed.
//
// Targets: paper and ink at 340 x 380 within 25 floors, glass within 35; a hover change
// (a render that differs only in the hovered button) within 16 ms at 340 x 380 and 33 ms
// at 800 x 600. A start's first card drawn from the one kept on disk is printed as a ratio
// to the same card drawn from nothing. A window's shape read from its card is printed as a
// ratio to the same shape painted over the key in full.
#include "core/look/catalog.h"
#include "floor.h"
#include "painted_shape.h"
#include "render/card/card_file.h"
#include "render/card/card_renderer.h"
#include "render/draw/colour_key.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace pindrel;

namespace {

using pindrel::bench::BM_Floor;
using pindrel::bench::CARD_BYTES;
using pindrel::bench::MedianReporter;

QImage desktop(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(40, 90, 160));
    g.setColorAt(1, QColor(200, 120, 60));
    p.fillRect(img.rect(), g);
    p.fillRect(QRect(w / 6, h / 2, w / 3, h / 4), QColor(240, 240, 240));
    p.end();
    return backdrop_from_capture(img);
}

CardState make_state(const char* style, int w, int h) {
    CardState st;
    st.w = w;
    st.h = h;
    st.style = &style_or_default(style);
    st.pal = &st.style->palettes.front().second;
    st.font_family = st.style->font;
    st.u = std::min(1.4, std::max(0.75, w / 340.0));
    st.date_text = "05月09日 14:07";
    if (st.style->decor == Decor::glass)
        st.backdrop = desktop(w, h);
    return st;
}

// A render from scratch: what a layout, a resize or a new capture costs.
void BM_Render(benchmark::State& state, const char* style, int w, int h) {
    CardState st = make_state(style, w, h);
    st.reuse_background = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(render_card(st));
}

// Only the hovered button changes between renders, as when the pointer moves over them.
void BM_Hover(benchmark::State& state, const char* style, int w, int h) {
    CardState st = make_state(style, w, h);
    render_card(st);
    bool flip = false;
    for (auto _ : state) {
        st.hover_btn = flip ? Button::close : Button::menu;
        flip = !flip;
        benchmark::DoNotOptimize(render_card(st));
    }
}

// A start's first card drawn from the one a start before kept on disk: the file read and
// checked, then the header drawn again for the new minute.
void BM_FromFile(benchmark::State& state, const char* style, int w, int h) {
    CardState st = make_state(style, w, h);
    const QTemporaryDir dir;
    const CardFiles files(std::filesystem::path(dir.path().toStdString()), "bench build");
    render_card(st);
    if (!files.store(st)) {
        state.SkipWithError("the card could not be stored");
        return;
    }
    bool flip = false;
    for (auto _ : state) {
        st.date_text = flip ? "05月09日 14:08" : "05月09日 14:09";
        flip = !flip;
        forget_kept_cards(); // as a new start, which keeps none in memory yet
        if (!files.load(st)) {
            state.SkipWithError("the stored card was not read");
            return;
        }
        benchmark::DoNotOptimize(render_card(st));
    }
}

// The window shape of a card without a compositor, read from the card or painted. With
// `widths` above 1 the window's width changes at every shape, as while the note is resized.
void BM_Shape(benchmark::State& state, const char* style, int w, int h, double dpr, bool painted,
              int widths) {
    std::vector<QImage> cards;
    for (int i = 0; i < widths; ++i) {
        CardState st = make_state(style, w + i, h);
        st.dpr = dpr;
        cards.push_back(render_card(st).image);
    }
    size_t i = 0;
    for (auto _ : state) {
        const QImage& card = cards[i % cards.size()];
        const QSize window(w + int(i % cards.size()), h);
        benchmark::DoNotOptimize(painted ? test::painted_shape(card, window)
                                         : opaque_region(card, window));
        ++i;
    }
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::RegisterBenchmark("floor", BM_Floor)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
    struct Size {
        int w, h;
    };
    for (const char* style : {"skeuo", "glass", "ink"})
        for (Size s : {Size{340, 380}, Size{800, 600}}) {
            const std::string size = "/" + std::to_string(s.w) + "x" + std::to_string(s.h);
            benchmark::RegisterBenchmark(("render/" + std::string(style) + size).c_str(), BM_Render,
                                         style, s.w, s.h)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(7)
                ->ReportAggregatesOnly(true);
            benchmark::RegisterBenchmark(("hover/" + std::string(style) + size).c_str(), BM_Hover,
                                         style, s.w, s.h)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(7)
                ->ReportAggregatesOnly(true);
        }
    for (const char* style : {"skeuo", "ink"})
        benchmark::RegisterBenchmark(("fromfile/" + std::string(style) + "/340x380").c_str(),
                                     BM_FromFile, style, 340, 380)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
    struct Shape {
        const char* style;
        int w, h;
        double dpr;
        int widths = 1;
    };
    const std::vector<Shape> shapes = {{"skeuo", 340, 380, 1.0},
                                       {"ink", 340, 380, 1.0},
                                       {"skeuo", 800, 600, 1.0},
                                       {"skeuo", 340, 380, 2.0},
                                       {"skeuo", 340, 380, 2.0, 12}};
    auto shape_name = [](const Shape& s, const char* how) {
        return "shape/" + std::string(how) + "/" + s.style + "/" + std::to_string(s.w) + "x" +
               std::to_string(s.h) + "@" + std::to_string(int(s.dpr)) +
               (s.widths > 1 ? "/first" : "");
    };
    for (const Shape& s : shapes)
        for (const bool painted : {true, false})
            benchmark::RegisterBenchmark(shape_name(s, painted ? "painted" : "read").c_str(),
                                         BM_Shape, s.style, s.w, s.h, s.dpr, painted, s.widths)
                ->Unit(benchmark::kMicrosecond)
                ->Repetitions(7)
                ->ReportAggregatesOnly(true);
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    // The medians of two benchmarks that ran, the second not zero.
    auto both = [&](const std::string& a,
                    const std::string& b) -> std::optional<std::pair<double, double>> {
        const auto x = reporter.medians_ms.find(a), y = reporter.medians_ms.find(b);
        if (x == reporter.medians_ms.end() || y == reporter.medians_ms.end() || y->second <= 0)
            return std::nullopt;
        return std::make_pair(x->second, y->second);
    };
    auto print_shape = [&](const std::string& what, const std::string& painted,
                           const std::string& read) {
        if (const auto ms = both(painted, read))
            std::printf("shape %s: painted %7.1f us, read %7.1f us: %.1f x faster\n", what.c_str(),
                        ms->first * 1e3, ms->second * 1e3, ms->first / ms->second);
    };
    for (const Shape& s : shapes)
        print_shape(std::string(s.style) + " " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                        " at " + std::to_string(int(s.dpr)) + (s.widths > 1 ? ", resized" : ""),
                    shape_name(s, "painted"), shape_name(s, "read"));

    const auto floor = reporter.medians_ms.find("floor");
    if (floor == reporter.medians_ms.end() || floor->second <= 0)
        return 0;
    std::printf("\nfloor (one %zu-byte copy): %.3f ms\n", CARD_BYTES, floor->second);
    for (const auto& [name, ms] : reporter.medians_ms)
        if (name != "floor")
            std::printf("%-26s %8.2f ms %7.1f floors\n", name.c_str(), ms, ms / floor->second);
    // The first card of a start, from a kept file against from nothing.
    for (const std::string style : {"skeuo", "ink"})
        if (const auto ms = both("fromfile/" + style + "/340x380", "render/" + style + "/340x380"))
            std::printf(
                "first card %-5s from a kept file %6.2f ms, from nothing %6.2f ms: %.2f x\n",
                style.c_str(), ms->first, ms->second, ms->first / ms->second);
    benchmark::Shutdown();
    return 0;
}
