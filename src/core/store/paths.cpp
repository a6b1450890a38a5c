#include "core/store/paths.h"

#include "core/os/autostart.h"
#include "core/os/data_home.h"
#include "core/os/environment.h"
#include "core/os/file_lock_probe.h"
#include "core/os/private_folder.h"

#include <string>
#include <system_error>

namespace pindrel {

namespace {

constexpr const char* FOLDER = "Pindrel";

std::filesystem::path from_utf8(std::string_view s) {
    return std::filesystem::path(std::u8string(s.begin(), s.end()));
}

// The folder to use, before it is made.
std::optional<std::filesystem::path> chosen_data_dir() {
    if (const auto appdata = platform::env_path("APPDATA"))
        return *appdata / FOLDER;
    const auto home = platform::env_path("HOME");
    if (const auto data_home = platform::data_home()) {
        const std::filesystem::path target = *data_home / FOLDER;
        return home ? settle_data_folder(*home / FOLDER, target) : target;
    }
    if (home)
        return *home / FOLDER;
    return std::nullopt; // a folder relative to wherever the program was started is no home
}

} // namespace

std::filesystem::path settle_data_folder(const std::filesystem::path& old,
                                         const std::filesystem::path& target) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status was = fs::symlink_status(old, ec);
    // A link the user made (to a synced folder, say) is theirs to keep; moved, a relative
    // one would point elsewhere.
    if (fs::is_symlink(was) && fs::is_directory(old, ec))
        return old;
    if (old == target || !fs::is_directory(was))
        return target;
    if (fs::exists(fs::symlink_status(target, ec)) && !fs::is_empty(target, ec))
        return old;
    // An earlier version still running there holds its lock file in the folder: moved
    // from under it, its next saves would fail. The move waits for a start without it.
    if (platform::file_locked_elsewhere(old / ".pindrel.lock"))
        return old;
    fs::create_directories(target.parent_path(), ec);
    // rename(2) replaces an empty folder and moves everything at once, or nothing.
    fs::rename(old, target, ec);
    if (!ec)
        return target;
    // Another instance starting at the same moment may have moved it first.
    if (!fs::exists(fs::symlink_status(old, ec)) && fs::is_directory(target, ec))
        return target;
    return old;
}

std::optional<std::filesystem::path> app_data_dir() {
    const auto dir = chosen_data_dir();
    // Every note is in here: on a shared machine, or with APPDATA outside the home folder,
    // nobody else may list or read it.
    if (!dir || !platform::make_private_folder(*dir))
        return std::nullopt;
    return dir;
}

std::vector<std::filesystem::path> rescue_folders() {
    std::vector<std::filesystem::path> folders;
    if (const auto local = platform::state_folder())
        folders.push_back(*local / "rescued");
    std::error_code ec;
    if (const std::filesystem::path temp = std::filesystem::temp_directory_path(ec); !ec)
        folders.push_back(temp / "pindrel-rescued");
    return folders;
}

std::filesystem::path resource_path(std::string_view name) {
    return from_utf8(platform::executable_path()).parent_path() / "resources" / from_utf8(name);
}

} // namespace pindrel
