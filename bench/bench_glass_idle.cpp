// Five glass notes of the real program under Xvfb: the processor time they take over 20 s
// while nothing changes on the desktop, and how soon each shows a change behind it when
// a window of another program moves there. Targets: at most 0.5 % of one core while
// still; every note shows the change within its refresh period of 2.2 s.
//
// With PINDREL_BENCH_BASELINE naming another build of the program, that one is measured
// in the same run and printed beside it.
#include "floor.h"
#include "harness.h"
#include "program_start.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace e2e = pindrel::e2e;
using namespace std::chrono_literals;
using pindrel::bench::Clock;
using pindrel::bench::median;
using pindrel::bench::ms_since;

namespace {

const QSize SCREEN(1280, 800);
const QSize NOTE(340, 360);
const QPoint PLACES[] = {{20, 20}, {470, 20}, {920, 20}, {20, 420}, {470, 420}};
// A point of each card where only its backdrop shows: beside the body, below the header.
const QPoint BACKDROP_POINT(10, 200);
constexpr auto STILL_FOR = 20s;
constexpr int MOVES = 6;

QImage desktop_picture() {
    QImage img(SCREEN, QImage::Format_RGB32);
    for (int y = 0; y < SCREEN.height(); ++y)
        for (int x = 0; x < SCREEN.width(); ++x)
            img.setPixel(x, y,
                         qRgb(x * 255 / SCREEN.width(), y * 255 / SCREEN.height(),
                              ((x / 40) + (y / 40)) % 2 == 0 ? 50 : 210));
    return img;
}

void prepare(const e2e::Sandbox& home) {
    e2e::Json notes = e2e::Json::array();
    int id = 1;
    for (const QPoint p : PLACES)
        notes.push_back({{"id", id++},
                         {"text", ""},
                         {"todos", e2e::Json::array()},
                         {"mode", "note"},
                         {"style", "glass"},
                         {"color", "light"},
                         {"pinned", true},
                         {"x", p.x()},
                         {"y", p.y()},
                         {"w", NOTE.width()},
                         {"h", NOTE.height()}});
    e2e::write_text(home.data_dir() / "notes.json", notes.dump(2));
    e2e::write_text(
        home.data_dir() / "config.json",
        e2e::Json{{"autostart", false}, {"style", "glass"}, {"color", "light"}, {"font", "auto"}}
            .dump(2));
}

// Processor time of a process so far, two ways. The scheduler's count of each live
// thread's time on a processor is exact to the nanosecond but misses threads that ended;
// the process's user and system time counts those too, but in clock ticks of 10 ms, as
// coarse as the whole budget of a still desktop's few readings.
struct CpuTime {
    double live_threads = 0; // seconds
    double ticks = 0;        // clock ticks, whole ones, user and system each rounded down
};

CpuTime cpu_time(pid_t pid) {
    CpuTime t;
    const e2e::fs::path proc = "/proc/" + std::to_string(pid);
    std::error_code err;
    for (const auto& task : e2e::fs::directory_iterator(proc / "task", err)) {
        std::ifstream in(task.path() / "schedstat");
        unsigned long long on_cpu_ns = 0;
        if (in >> on_cpu_ns)
            t.live_threads += static_cast<double>(on_cpu_ns) * 1e-9;
    }
    std::ifstream in(proc / "stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return t;
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) // state ... cmajflt: fields 3 to 13
        fields >> skip;
    double utime = 0, stime = 0;
    fields >> utime >> stime;
    t.ticks = utime + stime;
    return t;
}

// Seconds on a processor between two readings: the exact count, unless the ticks show
// more than their rounding allows (two ticks), which only a thread that ended between
// the readings explains.
double cpu_seconds_between(const CpuTime& a, const CpuTime& b) {
    const double tick = 1.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    return std::max(b.live_threads - a.live_threads, (b.ticks - a.ticks - 2) * tick);
}

QRgb pixel_at(const e2e::XServer& x, QPoint at) {
    return x.screenshot(QRect(at, QSize(1, 1))).pixel(0, 0);
}

bool differs(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
               std::abs(qBlue(a) - qBlue(b)) >
           12;
}

struct Result {
    double idle_percent = 0;
    double moving_percent = 0;
    double latency_median_ms = 0;
    double latency_max_ms = 0;
    bool ok = false;
};

Result measure(const e2e::fs::path& exe) {
    Result r;
    e2e::XServer x(SCREEN);
    x.paint_root(desktop_picture());
    e2e::Sandbox home;
    prepare(home);
    e2e::Process p(exe, {}, pindrel::bench::start_env(x, home), {}, home.root() / "stderr.txt");
    if (!x.wait_for_windows(p.pid(), std::size(PLACES))) {
        std::fprintf(stderr, "the notes did not appear:\n%s\n", p.stderr_text().c_str());
        return r;
    }
    // Settled: the first layouts and refreshes are done.
    std::this_thread::sleep_for(5s);
    const CpuTime before = cpu_time(p.pid());
    std::this_thread::sleep_for(STILL_FOR);
    r.idle_percent = cpu_seconds_between(before, cpu_time(p.pid())) /
                     std::chrono::duration<double>(STILL_FOR).count() * 100;

    // A window as large as the screen, under the notes, moved on and off the screen.
    Display* dpy = x.connection();
    const ::Window other = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), SCREEN.width(), 0,
                                               SCREEN.width(), SCREEN.height(), 0, 0, 0x20C040);
    XMapWindow(dpy, other);
    XLowerWindow(dpy, other);
    XSync(dpy, False);
    std::vector<double> latencies;
    const auto moving_from = Clock::now();
    const CpuTime cpu_moving = cpu_time(p.pid());
    for (int m = 0; m < MOVES; ++m) {
        std::vector<QRgb> shown;
        for (const QPoint place : PLACES)
            shown.push_back(pixel_at(x, place + BACKDROP_POINT));
        XMoveWindow(dpy, other, m % 2 == 0 ? 0 : SCREEN.width(), 0);
        XSync(dpy, False);
        const auto t0 = Clock::now();
        std::vector<bool> seen(shown.size(), false);
        std::size_t left = shown.size();
        while (left > 0 && Clock::now() < t0 + 10s) {
            for (std::size_t i = 0; i < shown.size(); ++i) {
                if (seen[i] || !differs(pixel_at(x, PLACES[i] + BACKDROP_POINT), shown[i]))
                    continue;
                seen[i] = true;
                --left;
                latencies.push_back(ms_since(t0));
            }
            std::this_thread::sleep_for(5ms);
        }
        if (left > 0) {
            std::fprintf(stderr, "%zu notes did not show the change within 10 s\n", left);
            return r;
        }
        // The next move comes at another point of the refresh period.
        std::this_thread::sleep_for(std::chrono::milliseconds(700 + 300 * m));
    }
    r.moving_percent = cpu_seconds_between(cpu_moving, cpu_time(p.pid())) /
                       std::chrono::duration<double>(Clock::now() - moving_from).count() * 100;
    r.latency_median_ms = median(latencies);
    r.latency_max_ms = *std::max_element(latencies.begin(), latencies.end());
    r.ok = true;
    p.stop();
    return r;
}

void print(const char* name, const Result& r) {
    if (!r.ok) {
        std::printf("%-11s failed\n", name);
        return;
    }
    std::printf("%-11s still: %5.2f %% of a core (target <= 0.50) %-6s  moving: %5.2f %%, shown "
                "after median %6.0f ms, at most %6.0f ms (target <= 2200) %s\n",
                name, r.idle_percent, r.idle_percent <= 0.5 ? "met" : "MISSED", r.moving_percent,
                r.latency_median_ms, r.latency_max_ms, r.latency_max_ms <= 2200 ? "met" : "MISSED");
}

} // namespace

int main() {
    std::printf("Five glass notes, %lld s on a still desktop, then %d moves of a window behind "
                "them:\n",
                static_cast<long long>(STILL_FOR.count()), MOVES);
    const Result ours = measure(e2e::program_path());
    const char* base = std::getenv("PINDREL_BENCH_BASELINE");
    const Result theirs = base && *base ? measure(base) : Result{};
    print("this build", ours);
    if (base && *base)
        print("baseline", theirs);
    return ours.ok ? 0 : 1;
}
