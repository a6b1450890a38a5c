#include "core/os/private_folder.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>

namespace pindrel::platform {

bool make_private_folder(const std::filesystem::path& dir) {
    std::error_code ec;
    // The parents are ordinary folders (APPDATA, the home folder): the usual mode.
    if (dir.has_parent_path()) {
        std::filesystem::create_directories(dir.parent_path(), ec);
    }
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return std::filesystem::is_directory(dir, ec);
}

} // namespace pindrel::platform
