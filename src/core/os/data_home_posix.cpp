/*
 * Resolves the data and state folders through xdg_folder, each with its own variable and fallback.
 */
#include "core/os/data_home.h"

#include "core/os/xdg_folder_posix.h"

namespace pindrel::platform {

// The shared folder itself: unlike state_folder(), no program name is appended.
std::optional<std::filesystem::path> data_home() {
    return xdg_folder("XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> state_folder() {
    if (const auto state = xdg_folder("XDG_STATE_HOME", ".local/state"))
        return *state / "pindrel";
    return std::nullopt;
}

} // namespace pindrel::platform
