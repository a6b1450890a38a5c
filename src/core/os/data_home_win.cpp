#include "core/os/data_home.h"

#include "core/os/environment.h"

namespace pindrel::platform {

std::optional<std::filesystem::path> data_home() {
    return std::nullopt;
}

std::optional<std::filesystem::path> state_folder() {
    // The local profile: this computer's state has no business roaming with the user.
    if (const auto local = env_path("LOCALAPPDATA"))
        return *local / "Pindrel";
    return std::nullopt;
}

} // namespace pindrel::platform
