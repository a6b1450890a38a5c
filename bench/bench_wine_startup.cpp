// Start-up of the Windows program, pindrel.exe of `make windows`, under Wine on Xvfb:
// from the start of the process to its first note on the screen, median of 10 warm
// starts (the prefix made, its server and services up, the files read once before).
// A figure to watch, not a target: Wine adds its own start to the program's. Prints a
// line and ends when there is no Windows build.
#include "floor.h"
#include "harness.h"
#include "program_start.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace e2e = pindrel::e2e;
using namespace std::chrono_literals;
using pindrel::bench::Clock;
using pindrel::bench::ms_since;

namespace {

constexpr int SAMPLES = 10;
const QRect NOTE(200, 150, 340, 380);
const QColor DESKTOP("#3070B0");

bool dark(QRgb c) {
    return qRed(c) < 24 && qGreen(c) < 24 && qBlue(c) < 24;
}

// Milliseconds from the start to the painted note; nullopt when it did not show.
std::optional<double> one_start(const e2e::XServer& x, const e2e::WinePrefix& prefix,
                                const e2e::fs::path& exe) {
    const auto t0 = Clock::now();
    e2e::Process app = prefix.start(exe);
    const QPoint probe = NOTE.center();
    const bool shown = e2e::wait_until(
        [&] {
            if (prefix.windows_of(exe).empty())
                return false;
            const QRgb c = x.screenshot(QRect(probe, QSize(1, 1))).pixel(0, 0);
            return c != DESKTOP.rgb() && !dark(c);
        },
        60s);
    const double ms = ms_since(t0);
    app.stop(9);
    // The next start must not find this one's window or its mutex.
    e2e::wait_until([&] { return prefix.windows_of(exe).empty(); }, 20s);
    if (!shown)
        return std::nullopt;
    return ms;
}

} // namespace

int main() {
    const char* given = std::getenv("PINDREL_WINDOWS_EXE");
    const e2e::fs::path exe = given != nullptr ? given : "";
    const e2e::fs::path probe = exe.parent_path() / "pindrel_window_probe.exe";
    if (exe.empty() || !e2e::fs::exists(exe) || !e2e::fs::exists(probe)) {
        std::printf("pindrel.exe under Wine: skipped, no Windows build (make windows)\n");
        return 0;
    }
    e2e::XServer x;
    x.paint_root(DESKTOP);
    e2e::WinePrefix prefix(x);
    e2e::write_text(prefix.data_dir() / "notes.json",
                    e2e::Json::array({e2e::paper_note(1, "Milk, bread, 你好", NOTE)}).dump(2));
    std::vector<double> ms;
    {
        // The services and the desktop process stay up between the starts, as Windows'
        // own do; the window probe of the same build starts them.
        const e2e::WinePrefix::Services services = prefix.boot_services(probe);
        bool shown = true;
        for (int i = 0; i <= SAMPLES && shown; ++i) {
            const auto sample = one_start(x, prefix, exe);
            shown = sample.has_value();
            if (shown && i > 0) // the first start warms the caches
                ms.push_back(*sample);
        }
        // Ended through the server, before it goes: a server killed first leaves the
        // prefix's processes running without one.
        prefix.end_all();
    }
    if (ms.size() != std::size_t(SAMPLES)) {
        std::printf("pindrel.exe under Wine: no note shown within 60 s\n");
        return 1;
    }
    const auto [fastest, slowest] = std::minmax_element(ms.begin(), ms.end());
    std::printf("pindrel.exe under Wine, start to first note shown: median %.0f ms of %d warm "
                "starts (fastest %.0f, slowest %.0f)\n",
                pindrel::bench::median(ms), SAMPLES, *fastest, *slowest);
    return 0;
}
