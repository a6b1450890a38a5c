#include "core/os/environment.h"
#include "core/os/session_bus.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace pindrel::platform {

namespace {

bool socket_at(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool runnable(std::string_view dir) {
    // An empty entry of the search path is the working folder.
    const std::string exe = (dir.empty() ? std::string(".") : std::string(dir)) + "/dbus-launch";
    return ::access(exe.c_str(), X_OK) == 0;
}

// libdbus runs the launcher from its own folder first, then from every folder of
// the search path.
bool launcher_installed() {
    if (runnable("/usr/bin"))
        return true;
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return false;
    for (std::string_view rest = path;;) {
        const std::size_t colon = rest.find(':');
        if (runnable(rest.substr(0, colon)))
            return true;
        if (colon == std::string_view::npos)
            return false;
        rest.remove_prefix(colon + 1);
    }
}

} // namespace

void forgo_failing_bus_launch() {
    // Set, even empty, libdbus takes it as it is and launches nothing.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr)
        return;
    if (const auto runtime = env_path("XDG_RUNTIME_DIR"); runtime && socket_at(*runtime / "bus"))
        return;
    if (launcher_installed())
        return;
    // No transport of that name: libdbus refuses it without a try.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

} // namespace pindrel::platform
