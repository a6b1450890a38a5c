#include "platform/session_bus.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace pindrel::platform {

namespace {

const char* value_of(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

bool socket_at(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The bus library runs the launcher from its own folder first, then from every folder of
// the search path.
bool launcher_installed() {
    constexpr std::string_view LAUNCHER = "dbus-launch";
    if (::access("/usr/bin/dbus-launch", X_OK) == 0)
        return true;
    const char* path = value_of("PATH");
    if (path == nullptr)
        return false;
    for (std::string_view rest = path; !rest.empty();) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (dir.empty())
            continue;
        const std::string exe = std::string(dir) + '/' + std::string(LAUNCHER);
        if (::access(exe.c_str(), X_OK) == 0)
            return true;
    }
    return false;
}

} // namespace

void forgo_failing_bus_launch() {
    // Set, even empty, the bus library takes it as it is and launches nothing.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr)
        return;
    if (const char* runtime = value_of("XDG_RUNTIME_DIR");
        runtime && socket_at(std::string(runtime) + "/bus"))
        return;
    if (launcher_installed())
        return;
    // No transport of that name: the bus library refuses it without a try.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

} // namespace pindrel::platform
