#include "core/os/private_folder.h"

#include <system_error>

namespace pindrel::platform {

bool make_private_folder(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return !ec && std::filesystem::is_directory(dir, ec);
}

} // namespace pindrel::platform
