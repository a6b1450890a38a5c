#pragma once
// The XDG base folders: the variable's folder when it is set to an absolute path, else
// the default under the home folder; relative values are ignored, as the rules say.
#include "core/os/environment.h"

#include <filesystem>
#include <optional>

namespace pindrel::platform {

// `variable` (e.g. XDG_CONFIG_HOME), else $HOME/`under_home` (e.g. ".config"); none when
// neither gives a folder.
inline std::optional<std::filesystem::path> xdg_folder(const char* variable,
                                                       const char* under_home) {
    if (const auto set = env_path(variable); set && set->is_absolute())
        return *set;
    if (const auto home = env_path("HOME"))
        return *home / under_home;
    return std::nullopt;
}

} // namespace pindrel::platform
