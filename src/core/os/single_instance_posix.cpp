#include "core/os/single_instance.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pindrel::platform {

namespace {
constexpr const char* LOCK_FILE = ".pindrel.lock";
}

bool acquire_single_instance(const std::filesystem::path& data_dir) {
    const std::filesystem::path lock_path = data_dir / LOCK_FILE;
    constexpr int flags = O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(lock_path.c_str(), flags, 0600);
    if (fd < 0 && errno == ELOOP && ::unlink(lock_path.c_str()) == 0) {
        // A link in its place would create or lock a file elsewhere; the lock is made here.
        fd = ::open(lock_path.c_str(), flags, 0600);
    }
    if (fd < 0) {
        // No lock file (read-only folder, say): run, as Windows does when the mutex
        // cannot be made. Refusing to start would lock the user out of their notes.
        return true;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return false;
    }
    // Held (or the file system has no locks, which again means run). The descriptor is
    // kept open on purpose: the lock lives until the process ends.
    if (rc != 0) {
        ::close(fd);
    }
    return true;
}

void make_dpi_aware() {}

} // namespace pindrel::platform
