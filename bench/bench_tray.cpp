// Start-up of the real program with one note on a desktop with a tray (openbox and a
// tint2 panel) against the same desktop without one (openbox alone): from the start of
// the process to the note on the screen, warm, the two starts alternating in one run.
// The tray icon is set up after the first note is shown, so the tray may cost it little.
#include "floor.h"
#include "harness.h"
#include "program_start.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <thread>

namespace e2e = pindrel::e2e;
using namespace std::chrono_literals;
using pindrel::bench::Clock;
using pindrel::bench::median;
using pindrel::bench::ms_since;

namespace {

constexpr QRgb DESKTOP = 0xFF3070B0u;
const QRect NOTE(200, 120, 340, 380);

struct Place {
    e2e::XServer x;
    e2e::Sandbox home;
    std::unique_ptr<e2e::Desktop> desktop;
    explicit Place(bool tray) {
        x.paint_root(QColor::fromRgb(DESKTOP));
        desktop = std::make_unique<e2e::Desktop>(x, home, tray);
        const e2e::Json note = e2e::paper_note(1, "milk, bread, 你好", NOTE);
        e2e::write_text(home.data_dir() / "notes.json", e2e::Json::array({note}).dump(2));
    }
};

bool dark(QRgb c) {
    return qRed(c) < 24 && qGreen(c) < 24 && qBlue(c) < 24;
}

// Milliseconds to the note painted; with `tray`, also waits for the icon afterwards.
std::optional<double> measure(Place& place, bool tray) {
    const auto t0 = Clock::now();
    // Without a session bus the tray is the XEmbed one, as tint2 offers.
    const e2e::EnvChanges env = pindrel::bench::without_buses(place.desktop->env());
    e2e::Process p(e2e::program_path(), {}, env, {}, place.home.root() / "stderr.txt");
    std::optional<double> shown;
    const auto deadline = t0 + 30s;
    while (!shown && Clock::now() < deadline) {
        for (const e2e::Window& w : place.x.client_windows(p.pid())) {
            if (w.geometry.width() < 280)
                continue;
            const QRgb c = place.x.screenshot(QRect(w.geometry.center(), QSize(1, 1))).pixel(0, 0);
            if (c != DESKTOP && !dark(c))
                shown = ms_since(t0);
        }
        if (!shown)
            std::this_thread::sleep_for(2ms);
    }
    if (shown && tray &&
        !e2e::wait_until(
            [&] {
                const auto wins = place.x.client_windows(p.pid());
                return std::any_of(wins.begin(), wins.end(),
                                   [](const e2e::Window& w) { return w.geometry.width() <= 64; });
            },
            10s)) {
        std::fprintf(stderr, "no tray icon appeared\n");
        shown.reset();
    }
    p.stop();
    return shown;
}

void BM_start_with_and_without_tray(benchmark::State& state) {
    Place with(true), without(false);
    Place* places[] = {&without, &with};
    for (int k = 0; k < 2; ++k) // warm-up
        if (!measure(*places[k], k == 1)) {
            state.SkipWithError("the note did not appear");
            return;
        }
    std::vector<double> samples[2];
    int round = 0;
    for (auto _ : state) {
        for (int j = 0; j < 2; ++j) {
            const int k = (round + j) % 2;
            const auto ms = measure(*places[k], k == 1);
            if (!ms) {
                state.SkipWithError("the note did not appear");
                return;
            }
            samples[k].push_back(*ms);
            if (k == 1)
                state.SetIterationTime(*ms / 1000.0);
        }
        ++round;
    }
    const double no_tray = median(samples[0]), tray = median(samples[1]);
    state.counters["no_tray_ms"] = no_tray;
    state.counters["tray_ms"] = tray;
    state.counters["ratio"] = tray / no_tray;
    std::printf("\nstart-up, 1 note, medians of %zu warm starts each, alternating:\n"
                "  without a tray %8.1f ms   with a tray %8.1f ms   ratio %.3f "
                "(target <= 1.10) %s\n",
                samples[0].size(), no_tray, tray, tray / no_tray,
                tray / no_tray <= 1.10 ? "met" : "MISSED");
}
BENCHMARK(BM_start_with_and_without_tray)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
