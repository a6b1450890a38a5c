#include "core/os/cache_folder.h"

#include "core/os/environment.h"

namespace pindrel::platform {

std::optional<std::filesystem::path> cache_folder() {
    // The local, not the roaming, profile: a cache has no business travelling with the user.
    if (const auto local = env_path("LOCALAPPDATA"))
        return *local / "Pindrel" / "cache";
    return std::nullopt;
}

} // namespace pindrel::platform
