/*
 * Builds the atomic save from the system-specific write_file and replace_file.
 */
#include "core/os/durable_file.h"

#include <system_error>

namespace pindrel::platform {

bool write_file_atomically(const std::filesystem::path& target, std::string_view data, bool flush,
                           FileAccess access) {
    std::filesystem::path tmp = target;
    // Appended, not substituted: a.txt gives a.txt.tmp, in the same folder.
    tmp += ".tmp";
    if (write_file(tmp, data, flush, access) && replace_file(tmp, target)) {
        return true;
    }
    std::error_code ec;
    // An error here is dropped; the result is false either way.
    std::filesystem::remove(tmp, ec);
    return false;
}

} // namespace pindrel::platform
