/*
 * Chooses X from the environment alone, without trying a connection.
 */
#include "core/os/display_platform.h"

#include <cstdlib>

namespace pindrel::platform {

namespace {
bool set(const char* name) {
    const char* value = std::getenv(name);
    // An empty value counts as unset.
    return value != nullptr && *value != '\0';
}
} // namespace

bool prefer_x11_display() {
    return set("DISPLAY") && !set("QT_QPA_PLATFORM");
}

} // namespace pindrel::platform
