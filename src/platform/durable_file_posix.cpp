#include "platform/durable_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace pindrel::platform {

namespace {

int open_retrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool fsync_retrying(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

bool write_file(const std::filesystem::path& path, std::string_view data, bool flush) {
    const int fd = open_retrying(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        return false;
    }
    bool ok = write_all(fd, data) && (!flush || fsync_retrying(fd));
    // close can report a failed deferred write (NFS, quota); it is never retried, as the
    // descriptor is gone either way.
    if (::close(fd) != 0) {
        ok = false;
    }
    return ok;
}

bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    // The new name reaches the disk with the folder's entry; without this a crash can
    // bring back the old file. Some file systems refuse to sync a folder: not a failure of
    // the replace, which has happened.
    const std::filesystem::path dir = to.has_parent_path() ? to.parent_path() : ".";
    const int fd = open_retrying(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync_retrying(fd);
        ::close(fd);
    }
    return true;
}

} // namespace pindrel::platform
