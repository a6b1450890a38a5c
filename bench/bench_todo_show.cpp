// A to-do note of 10, 1000 and 5000 items in the real program under Xvfb, warm: the time
// from the start of the process until the note's first row is on the screen, and the
// resident memory once it is. A long list should cost what a short one does. Targets:
// 5000 items within 1.5 x the time of 10, and at most 10 MiB more memory.
//
// With PINDREL_BENCH_BASELINE naming another build of the program, that one is measured
// in the same run, the two starts alternating, and printed beside it.
#include "core/look/catalog.h"
#include "floor.h"
#include "harness.h"
#include "program_start.h"
#include "render/todo/row_renderer.h"

#include <QGuiApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace e2e = pindrel::e2e;
using namespace std::chrono_literals;
using pindrel::bench::Clock;
using pindrel::bench::ms_since;

namespace {

using pindrel::bench::median;

constexpr int SAMPLES = 7;
const QRect NOTE(60, 60, 340, 380);
// A point of the first row inside its box, clear of the check mark and the text, in
// window pixels: the list lies at (22, 98) of a note 340 wide.
const QPoint ROW_POINT(22 + 12, 98 + 6 + 21);

e2e::Json todo_items(int count) {
    const char* texts[] = {"买牛奶和面包", "Call the plumber about the kitchen tap", "周五前交报告",
                           "整理书架，把旧杂志送去回收站，顺便买两盒新的文件夹和一支红笔",
                           "Pay rent"};
    e2e::Json todos = e2e::Json::array();
    for (int i = 0; i < count; ++i)
        todos.push_back(
            {{"text", std::string(texts[i % 5]) + " " + std::to_string(i)}, {"done", i % 3 == 1}});
    return todos;
}

void prepare(const e2e::Sandbox& home, int items) {
    const e2e::Json note = {{"id", 1},           {"text", ""},        {"todos", todo_items(items)},
                            {"mode", "todo"},    {"style", "skeuo"},  {"color", "yellow"},
                            {"pinned", true},    {"x", NOTE.x()},     {"y", NOTE.y()},
                            {"w", NOTE.width()}, {"h", NOTE.height()}};
    e2e::write_text(home.data_dir() / "notes.json", e2e::Json::array({note}).dump(2));
    e2e::write_text(
        home.data_dir() / "config.json",
        e2e::Json{{"autostart", false}, {"style", "skeuo"}, {"color", "yellow"}, {"font", "auto"}}
            .dump(2));
}

// The colour the first row shows at ROW_POINT: an open row's fill.
QRgb row_colour() {
    const pindrel::Style& style = pindrel::style_or_default("skeuo");
    pindrel::RowState s;
    s.text = QStringLiteral("x");
    s.pal = style.find_palette("yellow");
    s.font_family = style.font;
    return pindrel::_render_row(s).pixel(ROW_POINT.x() - 22, ROW_POINT.y() - 98);
}

bool close_to(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 3 && std::abs(qGreen(a) - qGreen(b)) <= 3 &&
           std::abs(qBlue(a) - qBlue(b)) <= 3;
}

struct Sample {
    double shown_ms = 0;
    long rss_kb = 0;
};

std::optional<Sample> measure(const e2e::fs::path& exe, const e2e::XServer& x,
                              const e2e::Sandbox& home, QRgb row) {
    const e2e::EnvChanges env = pindrel::bench::start_env(x, home);
    const auto t0 = Clock::now();
    e2e::Process p(exe, {}, env, {}, home.root() / "stderr.txt");
    const QPoint at = NOTE.topLeft() + ROW_POINT;
    bool shown = false;
    while (!shown && Clock::now() < t0 + 60s) {
        shown = !x.windows(p.pid()).empty() &&
                close_to(x.screenshot(QRect(at, QSize(1, 1))).pixel(0, 0), row);
        if (!shown)
            std::this_thread::sleep_for(2ms);
    }
    if (!shown) {
        std::fprintf(stderr, "the first row did not show; stderr:\n%s\n", p.stderr_text().c_str());
        return std::nullopt;
    }
    Sample out;
    out.shown_ms = ms_since(t0);
    std::this_thread::sleep_for(300ms); // the work right after the first paint
    out.rss_kb = p.resident_kb();
    p.stop();
    return out;
}

struct Result {
    double ms, rss_mb;
};
// By subject (0: this build, 1: the baseline) and number of items.
std::map<std::pair<int, int>, Result> results;

e2e::XServer& display() {
    static e2e::XServer x;
    static bool painted = false;
    if (!painted) {
        x.paint_root(QColor(0x30, 0x70, 0xB0));
        painted = true;
    }
    return x;
}

void BM_show_todo_note(benchmark::State& state, int items) {
    std::vector<e2e::fs::path> subjects{e2e::program_path()};
    if (const char* base = std::getenv("PINDREL_BENCH_BASELINE"); base && *base)
        subjects.emplace_back(base);
    e2e::XServer& x = display();
    e2e::Sandbox home;
    prepare(home, items);
    const QRgb row = row_colour();
    std::map<int, std::vector<Sample>> samples;
    for (std::size_t k = 0; k < subjects.size(); ++k) // warm-up
        if (!measure(subjects[k], x, home, row)) {
            state.SkipWithError("the note did not show");
            return;
        }
    int round = 0;
    for (auto _ : state) {
        double ours = 0;
        for (std::size_t j = 0; j < subjects.size(); ++j) {
            const std::size_t k = (round + j) % subjects.size();
            const auto s = measure(subjects[k], x, home, row);
            if (!s) {
                state.SkipWithError("the note did not show");
                return;
            }
            samples[static_cast<int>(k)].push_back(*s);
            if (k == 0)
                ours = s->shown_ms;
        }
        state.SetIterationTime(ours / 1000.0);
        ++round;
    }
    for (const auto& [k, list] : samples) {
        std::vector<double> ms, rss;
        for (const Sample& s : list) {
            ms.push_back(s.shown_ms);
            rss.push_back(static_cast<double>(s.rss_kb) / 1024.0);
        }
        results[{k, items}] = {median(ms), median(rss)};
    }
    state.counters["shown_ms"] = results[{0, items}].ms;
    state.counters["rss_MB"] = results[{0, items}].rss_mb;
}

void print_summary() {
    const char* names[] = {"this build", "baseline"};
    for (int k = 0; k < 2; ++k) {
        if (results.find({k, 10}) == results.end())
            continue;
        const Result base = results[{k, 10}];
        std::printf("\n%s: medians of %d warm starts until the first row shows\n", names[k],
                    SAMPLES);
        std::printf("%8s %10s %8s %10s %12s\n", "items", "shown ms", "x 10", "RSS MiB",
                    "+MiB vs 10");
        for (int items : {10, 1000, 5000}) {
            const auto it = results.find({k, items});
            if (it == results.end())
                continue;
            const Result r = it->second;
            std::printf("%8d %10.1f %8.2f %10.1f %12.1f\n", items, r.ms, r.ms / base.ms, r.rss_mb,
                        r.rss_mb - base.rss_mb);
        }
        if (const auto it = results.find({k, 5000}); it != results.end() && k == 0) {
            const double ratio = it->second.ms / base.ms;
            const double extra = it->second.rss_mb - base.rss_mb;
            std::printf("5000 items: %.2f x the time of 10 (target <= 1.50) %s; %+.1f MiB "
                        "(target <= 10) %s\n",
                        ratio, ratio <= 1.5 ? "met" : "MISSED", extra,
                        extra <= 10 ? "met" : "MISSED");
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    // Qt's fonts for the expected row colour; the screen is the Xvfb's.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (int items : {10, 1000, 5000})
        benchmark::RegisterBenchmark(("show_todo_note/" + std::to_string(items)).c_str(),
                                     BM_show_todo_note, items)
            ->UseManualTime()
            ->Iterations(SAMPLES)
            ->Repetitions(1)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_summary();
    return 0;
}
