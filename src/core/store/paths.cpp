#include "core/store/paths.h"

#include "core/os/autostart.h"
#include "core/os/environment.h"
#include "core/os/private_folder.h"

#include <string>

namespace pindrel {

namespace {

std::filesystem::path from_utf8(std::string_view s) {
    return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

} // namespace

std::optional<std::filesystem::path> app_data_dir() {
    std::optional<std::filesystem::path> base = platform::env_path("APPDATA");
    if (!base) {
        base = platform::env_path("HOME");
    }
    if (!base) {
        return std::nullopt; // a folder relative to wherever the program was started is no home
    }
    std::filesystem::path dir = *base / "Pindrel";
    // Every note is in here: on a shared machine, or with APPDATA outside the home folder,
    // nobody else may list or read it.
    if (!platform::make_private_folder(dir)) {
        return std::nullopt;
    }
    return dir;
}

std::filesystem::path resource_path(std::string_view name) {
    return from_utf8(platform::executable_path()).parent_path() / "resources" / from_utf8(name);
}

} // namespace pindrel
