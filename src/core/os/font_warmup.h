#pragma once
// Reading the system's font configuration ahead, on a worker thread, while the toolkit
// starts: on Linux that reading alone takes about as long as connecting to the display,
// and the first note cannot be drawn without it.
#include <thread>

namespace pindrel::platform {

class FontWarmup {
public:
    FontWarmup(); // starts the reading
    ~FontWarmup() { wait(); }
    FontWarmup(const FontWarmup&) = delete;
    FontWarmup& operator=(const FontWarmup&) = delete;

    // Returns once the configuration is read. Call it before the first font is used:
    // the toolkit would otherwise read it a second time alongside.
    void wait() {
        if (_worker.joinable())
            _worker.join();
    }

private:
    std::thread _worker;
};

} // namespace pindrel::platform
