// The glass backdrop's screen capture on a private Xvfb with a desktop picture and a few
// windows mapped, at the default note size and a large one.
#include "core/os/screen_capture.h"

#include <benchmark/benchmark.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Xvfb on a display it picks (-displayfd), with a desktop picture and some windows: a
// few foreign ones over the captured areas and one of ours among them.
class Desktop {
public:
    // Blocks until Xvfb has reported its display number. Any early return leaves `_dpy` null,
    // which is how a failed start shows in `ready()`.
    Desktop() {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        _server = ::fork();
        if (_server == 0) {
            ::close(fds[0]);
            // The child keeps the write end open across exec, so Xvfb can be handed its descriptor
            // number as text.
            const std::string fd = std::to_string(fds[1]);
            ::execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
                    "1280x800x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        char c = 0;
        pollfd p{fds[0], POLLIN, 0};
        // Reads one digit at a time up to the newline, waiting at most 10 s for each byte. With
        // the parent's write end closed, a failed fork or exec ends the loop at once through end
        // of file, leaving `number` empty.
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (number.empty())
            return;
        const std::string display = ":" + number;
        ::setenv("DISPLAY", display.c_str(), 1);
        _dpy = XOpenDisplay(display.c_str());
        if (_dpy != nullptr)
            populate();
    }
    ~Desktop() {
        if (_dpy != nullptr)
            XCloseDisplay(_dpy);
        // The test matters: `kill` with -1, the value before or after a failed fork, would signal
        // every process it may reach.
        if (_server > 0) {
            ::kill(_server, SIGTERM);
            ::waitpid(_server, nullptr, 0);
        }
    }
    bool ready() const { return _dpy != nullptr; }
    Display* connection() const { return _dpy; }
    const std::vector<std::uintptr_t>& own() const { return _own; }

private:
    void populate() {
        const Window root = DefaultRootWindow(_dpy);
        const Pixmap wallpaper = XCreatePixmap(_dpy, root, 1280, 800, 24);
        GC gc = XCreateGC(_dpy, wallpaper, 0, nullptr);
        // 16 bands of 50 rows fill the 800 rows. The last colour is 0x203040 + 15 * 0x080808 =
        // 0x98A8B8, so no channel carries into the next.
        for (int band = 0; band < 16; ++band) {
            XSetForeground(_dpy, gc, 0x203040 + band * 0x080808);
            XFillRectangle(_dpy, wallpaper, gc, 0, band * 50, 1280, 50);
        }
        XFreeGC(_dpy, gc);
        XSetWindowBackgroundPixmap(_dpy, root, wallpaper);
        // A new background pixmap shows only once the window is cleared.
        XClearWindow(_dpy, root);
        // Format 32 data is read as an array of longs, which a Pixmap id fits. The pixmap is not
        // freed here, since the property goes on naming it.
        XChangeProperty(_dpy, root, XInternAtom(_dpy, "_XROOTPMAP_ID", False), XA_PIXMAP, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(&wallpaper), 1);
        // Later entries are stacked above earlier ones. The fourth covers exactly the 340 x 380
        // capture at (150, 150); the last two overlap only the 800 x 600 one.
        const struct {
            int x, y, w, h;
            unsigned long colour;
        } windows[] = {{0, 0, 1280, 30, 0x303030},     {60, 80, 700, 500, 0xF0F0F0},
                       {300, 200, 500, 400, 0x2050A0}, {150, 150, 340, 380, 0xFFE080},
                       {500, 120, 400, 300, 0x60A060}, {900, 500, 300, 250, 0xA04040}};
        for (const auto& w : windows) {
            const Window win = XCreateSimpleWindow(_dpy, root, w.x, w.y, w.w, w.h, 0, 0, w.colour);
            XMapWindow(_dpy, win);
            if (w.colour == 0xFFE080)
                _own.push_back(win);
        }
        // Waits until the server has handled the requests, so a capture over another connection
        // finds the windows mapped.
        XSync(_dpy, False);
    }

    pid_t _server = -1;
    Display* _dpy = nullptr;
    std::vector<std::uintptr_t> _own;
};

// Built at the first call and shared by both benchmarks, so one Xvfb serves the whole run.
Desktop& desktop() {
    static Desktop d;
    return d;
}

void BM_CaptureScreen(benchmark::State& state) {
    if (!desktop().ready()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    std::vector<std::uint8_t> rgb;
    for (auto _ : state) {
        if (!pindrel::platform::capture_screen(150, 150, w, h, desktop().own(), rgb)) {
            state.SkipWithError("capture failed");
            return;
        }
        benchmark::DoNotOptimize(rgb.data());
    }
    // Counts pixels: 340 * 380 = 129200 for each iteration at the small size.
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_CaptureScreen)
    ->Args({340, 380})
    ->Args({800, 600})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The floor: one plain read of the same area of the screen, which would show our own
// windows and so cannot serve, but costs what the transfer of the pixels costs.
void BM_PlainRootImage(benchmark::State& state) {
    if (!desktop().ready()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    Display* dpy = desktop().connection();
    const auto w = static_cast<unsigned>(state.range(0));
    const auto h = static_cast<unsigned>(state.range(1));
    for (auto _ : state) {
        // The area must lie within the screen or the request fails; the larger one ends at (950,
        // 750), inside 1280 x 800.
        XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), 150, 150, w, h, AllPlanes, ZPixmap);
        if (image == nullptr) {
            state.SkipWithError("XGetImage failed");
            return;
        }
        benchmark::DoNotOptimize(image->data);
        // Frees the pixels along with the image, so each iteration's time includes allocation and
        // release.
        XDestroyImage(image);
    }
}
BENCHMARK(BM_PlainRootImage)
    ->Args({340, 380})
    ->Args({800, 600})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
