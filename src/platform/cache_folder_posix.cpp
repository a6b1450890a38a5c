#include "platform/cache_folder.h"

#include "platform/environment.h"

namespace pindrel::platform {

std::optional<std::filesystem::path> cache_folder() {
    // A relative value is to be ignored, as the base directory rules say.
    if (const auto xdg = env_path("XDG_CACHE_HOME"); xdg && xdg->is_absolute())
        return *xdg / "pindrel";
    if (const auto home = env_path("HOME"))
        return *home / ".cache" / "pindrel";
    return std::nullopt;
}

} // namespace pindrel::platform
