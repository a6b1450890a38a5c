#include "core/os/local_folder.h"

#include "core/os/xdg_folder_posix.h"

namespace pindrel::platform {

std::optional<std::filesystem::path> local_folder() {
    if (const auto state = xdg_folder("XDG_STATE_HOME", ".local/state"))
        return *state / "pindrel";
    return std::nullopt;
}

} // namespace pindrel::platform
