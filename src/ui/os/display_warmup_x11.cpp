#include "ui/os/display_warmup_x11.h"
#include "core/os/display_warmup.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <utility>

namespace pindrel::platform {

namespace {

struct Opened {
    std::mutex lock;
    std::condition_variable done;
    bool opening = false;
    std::array<Display*, 2> displays{};
};

Opened& opened() {
    static Opened state;
    return state;
}

std::size_t slot(WarmDisplay user) {
    return user == WarmDisplay::window_attrs ? 0 : 1;
}

// Until a user takes it and sets its own: a server that went away meanwhile must not end
// the program from a connection nobody uses yet.
void keep_running(Display*, void*) {}

Display* open_display() {
    // The display the toolkit connects to: the program passes it no other.
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy != nullptr)
        XSetIOErrorExitHandler(dpy, &keep_running, nullptr);
    return dpy;
}

} // namespace

DisplayWarmup::DisplayWarmup() {
    Opened& state = opened();
    {
        const std::lock_guard<std::mutex> hold(state.lock);
        state.opening = true;
    }
    _worker = std::thread([&state] {
        std::array<Display*, 2> displays{open_display(), open_display()};
        if (displays[0] != nullptr)
            prepare_window_attrs_display(displays[0]);
        if (displays[1] != nullptr)
            prepare_compositor_display(displays[1]);
        const std::lock_guard<std::mutex> hold(state.lock);
        for (std::size_t k = 0; k < displays.size(); ++k)
            if (state.displays[k] == nullptr)
                state.displays[k] = displays[k];
            else if (displays[k] != nullptr)
                XCloseDisplay(displays[k]);
        state.opening = false;
        state.done.notify_all();
    });
}

// Connections nobody took (no note was opened) are closed: a later user opens its own.
DisplayWarmup::~DisplayWarmup() {
    if (_worker.joinable())
        _worker.join();
    Opened& state = opened();
    const std::lock_guard<std::mutex> hold(state.lock);
    for (Display*& dpy : state.displays)
        if (dpy != nullptr)
            XCloseDisplay(std::exchange(dpy, nullptr));
}

Display* take_warm_display(WarmDisplay user, const std::string& name) {
    Opened& state = opened();
    std::unique_lock<std::mutex> hold(state.lock);
    state.done.wait(hold, [&state] { return !state.opening; });
    Display* dpy = std::exchange(state.displays[slot(user)], nullptr);
    if (dpy != nullptr && name != DisplayString(dpy)) {
        XCloseDisplay(dpy);
        return nullptr;
    }
    return dpy;
}

} // namespace pindrel::platform
