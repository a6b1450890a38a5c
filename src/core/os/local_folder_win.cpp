#include "core/os/local_folder.h"

#include "core/os/environment.h"

namespace pindrel::platform {

std::optional<std::filesystem::path> local_folder() {
    if (const auto local = env_path("LOCALAPPDATA"))
        return *local / "Pindrel";
    return std::nullopt;
}

} // namespace pindrel::platform
