#include "core/os/folder_sync.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace pindrel::platform {

bool sync_folder(const std::filesystem::path& dir) {
    const std::filesystem::path folder = dir.empty() ? "." : dir;
    int fd;
    do {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    ::close(fd);
    return rc == 0;
}

} // namespace pindrel::platform
