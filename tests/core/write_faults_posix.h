#pragma once
// Real write faults on a folder, each undone by its destructor: the folder read-only, a
// full disk and a file the system will not replace. Faults that need root say so through
// `unavailable`, for the test to skip with that message.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pindrel::testing {

inline bool running_as_root() {
    return ::geteuid() == 0;
}

// The folder made read-only: permission bits for a normal user; for root, whom those do
// not stop, a read-only bind mount of the folder over itself.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path dir) : _dir(std::move(dir)) {
        if (!running_as_root()) {
            _active = ::chmod(_dir.c_str(), 0555) == 0;
        } else if (::mount(_dir.c_str(), _dir.c_str(), nullptr, MS_BIND, nullptr) == 0) {
            _mounted = true;
            _active = ::mount(nullptr, _dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                              nullptr) == 0;
        }
        if (!_active) {
            unavailable = "cannot make the folder read-only: " + std::string(std::strerror(errno));
        }
    }
    ~ReadOnlyFolder() { lift(); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    void lift() {
        if (_mounted) {
            ::umount2(_dir.c_str(), MNT_DETACH);
        } else if (_active) {
            ::chmod(_dir.c_str(), 0755);
        }
        _mounted = _active = false;
    }

    std::string unavailable; // empty when the fault is in place

private:
    std::filesystem::path _dir;
    bool _active = false;
    bool _mounted = false;
};

// A small memory file system mounted on `dir` (root only), and a filler file that takes
// all its free space until `drain`.
class SmallDisk {
public:
    SmallDisk(std::filesystem::path dir, const char* size) : _dir(std::move(dir)) {
        if (!running_as_root()) {
            unavailable = "a full disk needs root to mount a small file system";
            return;
        }
        const std::string options = std::string("size=") + size + ",mode=0755";
        if (::mount("tmpfs", _dir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            unavailable = "cannot mount a small file system: " + std::string(std::strerror(errno));
            return;
        }
        _mounted = true;
    }
    ~SmallDisk() {
        if (_mounted) {
            ::umount2(_dir.c_str(), MNT_DETACH);
        }
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Writes until the file system refuses; true when it did refuse with ENOSPC.
    bool fill() {
        const int fd = ::open((_dir / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            return false;
        }
        static const std::string block(4096, 'x');
        int err = 0;
        for (;;) {
            const ssize_t n = ::write(fd, block.data(), block.size());
            if (n <= 0) {
                err = n < 0 ? errno : ENOSPC;
                break;
            }
        }
        ::close(fd);
        return err == ENOSPC;
    }
    void drain() { std::filesystem::remove(_dir / "filler"); }

    std::string unavailable;

private:
    std::filesystem::path _dir;
    bool _mounted = false;
};

// The immutable flag on a file (root only): it can be read and copied, but no rename
// replaces it and nothing removes it.
class ImmutableFile {
public:
    explicit ImmutableFile(std::filesystem::path file) : _file(std::move(file)) {
        if (!running_as_root()) {
            unavailable = "the immutable flag needs root";
            return;
        }
        _active = set(true);
        if (!_active) {
            unavailable =
                "the file system refuses the immutable flag: " + std::string(std::strerror(errno));
        }
    }
    ~ImmutableFile() { lift(); }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    void lift() {
        if (_active) {
            set(false);
        }
        _active = false;
    }

    std::string unavailable;

private:
    bool set(bool on) {
        const int fd = ::open(_file.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    std::filesystem::path _file;
    bool _active = false;
};

} // namespace pindrel::testing
