#pragma once
// Connections to the display opened ahead, on a worker thread, while the toolkit starts.
// On X11 the window-state calls and the compositor watch each keep a connection of their
// own; opening one takes a dozen round trips to the server, which would otherwise hold up
// the first note's window.
#include <thread>

namespace pindrel::platform {

class DisplayWarmup {
public:
    DisplayWarmup(); // starts the opening
    ~DisplayWarmup();
    DisplayWarmup(const DisplayWarmup&) = delete;
    DisplayWarmup& operator=(const DisplayWarmup&) = delete;

private:
    std::thread _worker;
};

} // namespace pindrel::platform
