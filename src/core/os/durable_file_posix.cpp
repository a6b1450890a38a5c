#include "core/os/durable_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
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

// Removes whatever sits at `path` (unlink never follows a link), then creates the file
// anew: O_EXCL fails on anything planted in between, O_NOFOLLOW refuses a link outright.
int create_new(const char* path, mode_t mode) {
    ::unlink(path); // a folder stays, and the create fails on it
    return open_retrying(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
}

mode_t mode_of(FileAccess access) {
    return access == FileAccess::owner_only ? 0600 : 0666;
}

bool fsync_retrying(int fd) {
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// Writes all of `data` to the new file `fd`, forced to disk when `flush`, and closes it.
bool fill_and_close(int fd, std::string_view data, bool flush) {
    bool ok = write_all(fd, data) && (!flush || fsync_retrying(fd));
    // close can report a failed deferred write (NFS, quota); it is never retried, as the
    // descriptor is gone either way.
    if (::close(fd) != 0) {
        ok = false;
    }
    return ok;
}

} // namespace

bool write_file(const std::filesystem::path& path, std::string_view data, bool flush,
                FileAccess access) {
    const int fd = create_new(path.c_str(), mode_of(access));
    if (fd < 0) {
        return false;
    }
    if (!fill_and_close(fd, data, flush)) {
        ::unlink(path.c_str()); // the name is ours: it was created exclusively above
        return false;
    }
    return true;
}

// rename(2) replaces the target in one step; the folder is synced by callers that want
// the new name on disk (see folder_sync.h).
bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

// Into a new file rather than over the old one: ext4 pushes a file that was emptied and
// rewritten to disk at once on close, which costs a save a millisecond or more. The old
// file goes only once the source is known to be readable.
bool copy_file_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    const int in = open_retrying(from.c_str(), O_RDONLY);
    if (in < 0) {
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode);
    const int out = ok ? create_new(to.c_str(), mode_of(FileAccess::owner_only)) : -1;
    ok = out >= 0;
    char buf[1 << 16];
    while (ok) {
        const ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = write_all(out, std::string_view(buf, static_cast<size_t>(n)));
    }
    if (out >= 0 && ::close(out) != 0) {
        ok = false;
    }
    ::close(in);
    return ok;
}

bool link_or_copy(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        return true;
    }
    if (errno == EEXIST && ::unlink(to.c_str()) == 0 && ::link(from.c_str(), to.c_str()) == 0) {
        return true;
    }
    // No links here (FAT, some network shares), or `from` is a folder, which the copy
    // refuses too.
    return copy_file_over(from, to);
}

NewFile write_new_file(const std::filesystem::path& path, std::string_view data, bool flush) {
    // O_EXCL refuses any name that exists, a link included, so nothing is followed.
    const int fd = open_retrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                                 mode_of(FileAccess::owner_only));
    if (fd < 0) {
        return errno == EEXIST ? NewFile::exists : NewFile::failed;
    }
    if (!fill_and_close(fd, data, flush)) {
        ::unlink(path.c_str());
        return NewFile::failed;
    }
    return NewFile::written;
}

std::filesystem::path followed_link(const std::filesystem::path& path) {
    // The system's own bound on links followed in one lookup.
    constexpr int MAX_LINKS = 40;
    std::filesystem::path at = path;
    for (int n = 0; n <= MAX_LINKS; ++n) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) {
            return errno == ENOENT ? at : std::filesystem::path();
        }
        if (!S_ISLNK(st.st_mode)) {
            return at;
        }
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t len = ::readlink(at.c_str(), target.data(), target.size());
        if (len <= 0 || static_cast<size_t>(len) >= target.size()) {
            return {}; // unreadable, or changed while read
        }
        target.resize(static_cast<size_t>(len));
        const std::filesystem::path next(target);
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return {};
}

} // namespace pindrel::platform
