/*
 * Appends the program's own folder name to the XDG cache folder; without that folder, gives none.
 */
#include "core/os/cache_folder.h"

#include "core/os/xdg_folder_posix.h"

namespace pindrel::platform {

std::optional<std::filesystem::path> cache_folder() {
    if (const auto cache = xdg_folder("XDG_CACHE_HOME", ".cache"))
        return *cache / "pindrel";
    return std::nullopt;
}

} // namespace pindrel::platform
