#include "core/os/environment.h"

#include <cstdlib>

namespace pindrel::platform {

std::optional<std::filesystem::path> env_path(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::filesystem::path(value);
}

} // namespace pindrel::platform
