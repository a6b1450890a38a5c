/*
 * Locates the data folder under APPDATA, or else HOME, creating it if needed, and builds paths
 * into the resources folder beside the executable.
 */
#include "app/paths.h"

#include "platform/autostart.h"
#include "platform/environment.h"

#include <string>
#include <system_error>

namespace pindrel {

namespace {

// Going through char8_t makes the path read the bytes as UTF-8; plain char would mean the native
// narrow encoding, which on Windows can garble non-ASCII names.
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
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir, ec)) {
        return std::nullopt;
    }
    return dir;
}

std::filesystem::path resource_path(std::string_view name) {
    return from_utf8(platform::executable_path()).parent_path() / "resources" / from_utf8(name);
}

} // namespace pindrel
