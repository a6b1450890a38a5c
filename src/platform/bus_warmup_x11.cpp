#include "platform/bus_warmup.h"

#include <QDBusConnection>
#include <system_error>

namespace pindrel::platform {

// The toolkit keeps one connection to the session bus for the whole process; whichever
// thread asks first makes it, and a later ask waits for that one.
BusWarmup::BusWarmup() {
    try {
        _worker = std::thread([] { (void)QDBusConnection::sessionBus(); });
    } catch (const std::system_error&) {
        // No thread to be had: the toolkit joins the bus itself, as it would anyway.
    }
}

} // namespace pindrel::platform
