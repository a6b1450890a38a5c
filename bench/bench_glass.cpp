// A glass card as a layout or a refresh draws it: the screen read behind the note on a
// private Xvfb (desktop picture, foreign windows and one window of ours to leave out),
// blurred and brightened, then the card rendered over it. Against the floor of
// bench_card, measured in the same run: copying one 1020 x 1140 RGBA image between
// buffers that rotate through 150 MB. Medians; the ratios are printed.
//
// Target: glass with capture at 340 x 380 within 35 floors. The capture alone is timed
// too: it is what reading the screen at every hover change would add.
#include "core/look/catalog.h"
#include "core/os/screen_capture.h"
#include "floor.h"
#include "harness.h"
#include "render/card/card_renderer.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <X11/Xlib.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace pindrel;

namespace {

using pindrel::bench::BM_Floor;
using pindrel::bench::CARD_BYTES;
using pindrel::bench::MedianReporter;

const QPoint NOTE_AT(150, 150);

// The screen the notes lie on: a desktop picture, a few foreign windows over the
// captured area, and one window standing for our own note, which the capture leaves out.
struct Desktop {
    Desktop() : x(QSize(1280, 800)) {
        QImage picture(x.size(), QImage::Format_RGB32);
        QPainter p(&picture);
        QLinearGradient g(0, 0, picture.width(), picture.height());
        g.setColorAt(0, QColor(40, 90, 160));
        g.setColorAt(1, QColor(200, 120, 60));
        p.fillRect(picture.rect(), g);
        p.end();
        x.paint_root(picture);
        Display* dpy = x.connection();
        const struct {
            int x, y, w, h;
            unsigned long colour;
        } windows[] = {{60, 80, 700, 500, 0xF0F0F0},
                       {300, 200, 500, 400, 0x2050A0},
                       {150, 150, 800, 600, 0xFFE080},
                       {900, 500, 300, 250, 0xA04040}};
        for (const auto& w : windows) {
            const ::Window win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), w.x, w.y, w.w,
                                                     w.h, 0, 0, w.colour);
            XMapWindow(dpy, win);
            if (w.colour == 0xFFE080)
                own.push_back(win);
        }
        XSync(dpy, False);
        ::setenv("DISPLAY", x.display().c_str(), 1);
    }
    e2e::XServer x;
    std::vector<std::uintptr_t> own;
};

std::unique_ptr<Desktop> desktop;

CardState glass_state(int w, int h) {
    CardState st;
    st.w = w;
    st.h = h;
    st.style = &style_or_default("glass");
    st.pal = &st.style->palettes.front().second;
    st.font_family = st.style->font;
    st.u = std::min(1.4, std::max(0.75, w / 340.0));
    st.date_text = "05月09日 14:07";
    return st;
}

// How a glass note makes its backdrop: read the screen behind it, blur and brighten.
QImage grab(int w, int h, std::vector<std::uint8_t>& rgb) {
    if (!platform::capture_screen(NOTE_AT.x(), NOTE_AT.y(), w, h, desktop->own, rgb))
        return {};
    QImage shot(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        std::memcpy(shot.scanLine(y), rgb.data() + std::size_t(y) * w * 3, std::size_t(w) * 3);
    return backdrop_from_capture(shot);
}

// A layout or refresh of a glass note: capture, backdrop and a fresh render.
void BM_GlassWithCapture(benchmark::State& state, int w, int h) {
    CardState st = glass_state(w, h);
    std::vector<std::uint8_t> rgb;
    for (auto _ : state) {
        st.backdrop = grab(w, h, rgb);
        if (st.backdrop.isNull()) {
            state.SkipWithError("capture failed");
            return;
        }
        benchmark::DoNotOptimize(render_card(st));
    }
}

// The capture and backdrop alone.
void BM_Capture(benchmark::State& state, int w, int h) {
    std::vector<std::uint8_t> rgb;
    for (auto _ : state) {
        QImage backdrop = grab(w, h, rgb);
        if (backdrop.isNull()) {
            state.SkipWithError("capture failed");
            return;
        }
        benchmark::DoNotOptimize(backdrop);
    }
}

} // namespace

int main(int argc, char** argv) {
    // The renderer needs Qt's fonts, not a screen: the screen read is the Xvfb's.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    desktop = std::make_unique<Desktop>();
    benchmark::RegisterBenchmark("floor", BM_Floor)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
    struct Size {
        int w, h;
    };
    for (Size s : {Size{340, 380}, Size{800, 600}}) {
        const std::string size = "/" + std::to_string(s.w) + "x" + std::to_string(s.h);
        benchmark::RegisterBenchmark(("glass+capture" + size).c_str(), BM_GlassWithCapture, s.w,
                                     s.h)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
        benchmark::RegisterBenchmark(("capture" + size).c_str(), BM_Capture, s.w, s.h)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(7)
            ->ReportAggregatesOnly(true);
    }
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto floor = reporter.medians_ms.find("floor");
    if (floor != reporter.medians_ms.end() && floor->second > 0) {
        std::printf("\nfloor (one %zu-byte copy): %.3f ms\n", CARD_BYTES, floor->second);
        for (const auto& [name, ms] : reporter.medians_ms)
            if (name != "floor")
                std::printf("%-26s %8.2f ms %7.1f floors\n", name.c_str(), ms, ms / floor->second);
    }
    benchmark::Shutdown();
    desktop.reset();
    return 0;
}
