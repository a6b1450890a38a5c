#include "core/os/single_instance.h"

#include "core/os/environment.h"
#include "core/os/private_folder.h"
#include "core/os/xdg_folder_posix.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pindrel::platform {

namespace fs = std::filesystem;

namespace {

enum class Try { held, busy, next };

// FNV-1a: the same for every build of the program, unlike std::hash.
std::string hash_of(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : text) {
        h = (h ^ c) * 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

// A folder that only this user can change: nobody else can plant or remove the lock.
bool folder_is_own(const fs::path& dir) {
    struct stat st {};
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Moves whatever is at `file` out of the lock's way: a link goes (the link alone), a
// folder, FIFO or other thing is renamed beside it and kept.
void move_aside(const fs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode)) {
        // Gone already, or a lock file by now: another start moved the thing aside and
        // made its lock there, which must stay for this start to find it held.
        return;
    }
    if (S_ISLNK(st.st_mode) || S_ISSOCK(st.st_mode)) {
        ::unlink(file.c_str());
        return;
    }
    fs::path aside = file;
    aside += ".moved-" + std::to_string(::getpid());
    ::rename(file.c_str(), aside.c_str());
}

// The folder's own flock, held while a start looks at the lock's name, moves what is there
// aside and makes its file: two starts doing so at once could each move the other's fresh
// lock file aside and both hold a lock. Only this user's processes can open the folder.
class FolderGuard {
public:
    explicit FolderGuard(const fs::path& dir)
        : _fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (_fd >= 0) {
            while (::flock(_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FolderGuard() {
        if (_fd >= 0) {
            ::close(_fd); // releases the flock
        }
    }
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;

private:
    int _fd;
};

Try lock_at(const fs::path& file) {
    if (!make_private_folder(file.parent_path()) || !folder_is_own(file.parent_path())) {
        return Try::next;
    }
    const FolderGuard guard(file.parent_path());
    // A few rounds: another start may move the same thing aside, or create the file, at
    // the same moment; O_CREAT without O_EXCL then opens that one's file.
    constexpr int ROUNDS = 4;
    for (int round = 0; round < ROUNDS; ++round) {
        // O_NONBLOCK: a FIFO at the name opens at once instead of waiting for a writer.
        int fd;
        do {
            fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            if (errno != ELOOP && errno != EISDIR && errno != ENXIO && errno != EACCES) {
                return Try::next; // read-only, full, no such folder: another place
            }
            move_aside(file);
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            move_aside(file);
            continue;
        }
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
        if (rc == 0) {
            // The descriptor stays open on purpose: the lock lives until the process ends.
            return Try::held;
        }
        const int error = errno;
        ::close(fd);
        // No locks on this file system: another place.
        return error == EWOULDBLOCK ? Try::busy : Try::next;
    }
    return Try::next;
}

// The lock on a regular file that is there already; none is made.
Try lock_existing(const fs::path& file) {
    int fd;
    do {
        fd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return Try::next;
    }
    struct stat st {};
    int rc = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        do {
            rc = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (rc != 0 && errno == EINTR);
    }
    if (rc == 0) {
        return Try::held; // the descriptor stays open, as for the lock itself
    }
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? Try::busy : Try::next;
}

} // namespace

std::vector<fs::path> instance_lock_files(const fs::path& data_dir) {
    std::error_code ec;
    fs::path full = fs::weakly_canonical(data_dir, ec);
    if (ec) {
        full = fs::absolute(data_dir, ec);
    }
    full = full.lexically_normal(); // "Pindrel/." and "Pindrel/" are one folder
    if (!full.has_filename() && full.has_parent_path()) {
        full = full.parent_path();
    }
    const std::string name = "pindrel-" + hash_of(full.string()) + ".lock";
    std::vector<fs::path> files;
    // Per login and in memory, as locks are meant to be.
    if (const auto runtime = env_path("XDG_RUNTIME_DIR"); runtime && runtime->is_absolute()) {
        files.push_back(*runtime / name);
    }
    if (const auto state = xdg_folder("XDG_STATE_HOME", ".local/state")) {
        files.push_back(*state / "pindrel" / name);
    }
    files.push_back(data_dir / ".pindrel.lock");
    files.push_back(fs::temp_directory_path(ec) / ("pindrel-" + std::to_string(::geteuid())) /
                    name);
    return files;
}

InstanceLock lock_first_of(const std::vector<fs::path>& files) {
    for (const fs::path& file : files) {
        switch (lock_at(file)) {
        case Try::held:
            return InstanceLock::held;
        case Try::busy:
            return InstanceLock::other_instance;
        case Try::next:
            break;
        }
    }
    return InstanceLock::unavailable;
}

InstanceLock acquire_single_instance(const fs::path& data_dir) {
    std::vector<fs::path> files = instance_lock_files(data_dir);
    // Earlier versions lock ".pindrel.lock" in the data folder. Where they left one, it is
    // held as well: this start never runs beside one of them (an upgrade while the old one
    // runs), and the old folder is not moved away under this one. None is made: the data
    // folder may travel to other computers.
    const auto legacy = files.end() - 2;
    const Try earlier = lock_existing(*legacy);
    if (earlier == Try::busy) {
        return InstanceLock::other_instance;
    }
    if (earlier == Try::held) {
        files.erase(legacy); // a second lock on it would wait for this one
    }
    const InstanceLock lock = lock_first_of(files);
    return lock == InstanceLock::unavailable && earlier == Try::held ? InstanceLock::held : lock;
}

void make_dpi_aware() {}

} // namespace pindrel::platform
