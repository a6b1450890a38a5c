#pragma once
// Joining the desktop's message bus on a worker thread while the first note is built. The
// toolkit joins it before the note's first paint, to learn whether a screen reader
// listens, and waits for the connection there: connecting, and in a session without a
// bus the failed attempt to start one, otherwise hold up that paint.
#include <thread>

namespace pindrel::platform {

class BusWarmup {
public:
    BusWarmup(); // starts joining; after the application object exists
    ~BusWarmup() {
        if (_worker.joinable())
            _worker.join();
    }
    BusWarmup(const BusWarmup&) = delete;
    BusWarmup& operator=(const BusWarmup&) = delete;

private:
    std::thread _worker;
};

} // namespace pindrel::platform
