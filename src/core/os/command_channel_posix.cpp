#include "core/os/command_channel.h"

#include "core/os/data_home.h"
#include "core/os/private_folder.h"
#include "core/os/xdg_folder_posix.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace pindrel::platform {

namespace {

constexpr std::size_t MAX_LINE = 4096;
// How long a connected sender may take to send its line: a program of the same user
// that stalls must not hold the program's event loop for long.
constexpr int READ_MS = 500;

// The socket's address as bind and connect take it. sun_path holds 107 bytes, less than a
// deep home folder needs; a longer path goes through the folder's descriptor, which
// Linux resolves like the folder itself.
class SocketName {
public:
    explicit SocketName(const std::string& path) {
        std::memset(&_addr, 0, sizeof _addr);
        _addr.sun_family = AF_UNIX;
        std::string name = path;
        if (name.size() >= sizeof _addr.sun_path) {
            const std::filesystem::path p(path);
            _folder = ::open(p.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (_folder < 0)
                return;
            name = "/proc/self/fd/" + std::to_string(_folder) + "/" + p.filename().string();
        }
        if (name.empty() || name.size() >= sizeof _addr.sun_path)
            return;
        std::memcpy(_addr.sun_path, name.data(), name.size());
        _valid = true;
    }
    ~SocketName() {
        if (_folder >= 0)
            ::close(_folder);
    }
    SocketName(const SocketName&) = delete;
    SocketName& operator=(const SocketName&) = delete;

    bool valid() const { return _valid; }
    const sockaddr* addr() const { return reinterpret_cast<const sockaddr*>(&_addr); }
    socklen_t size() const { return sizeof _addr; }

private:
    sockaddr_un _addr;
    int _folder = -1;
    bool _valid = false;
};

// A socket connected to `path`, or -1 (errno tells why).
int connect_to(const std::string& path) {
    const SocketName name(path);
    if (!name.valid()) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    int rc;
    do {
        rc = ::connect(fd, name.addr(), name.size());
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// Waits until `fd` is readable or `ms` have passed (at most).
bool wait_readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, ms);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

// One line from the sender, without its end; none when it sends nothing whole in time.
std::optional<std::string> read_line(int fd) {
    std::string line;
    char buffer[512];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(READ_MS);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || !wait_readable(fd, static_cast<int>(left)))
            return std::nullopt;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return line.empty() ? std::nullopt : std::optional(line); // a last line without end
        line.append(buffer, static_cast<std::size_t>(n));
        if (const auto end = line.find('\n'); end != std::string::npos) {
            line.resize(end);
            return line;
        }
        if (line.size() > MAX_LINE)
            return std::nullopt;
    }
}

class SocketChannel final : public CommandChannel {
public:
    SocketChannel(int fd, std::string path, Deliver deliver)
        : _fd(fd), _path(std::move(path)), _deliver(std::move(deliver)) {}
    ~SocketChannel() override {
        for (const int held : _held)
            ::close(held);
        ::close(_fd);
        ::unlink(_path.c_str());
    }

    int watch_fd() const override { return _fd; }

    void take_pending() override {
        for (;;) {
            const int client = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR)
                    continue;
                return; // EAGAIN: nobody else is waiting
            }
            take(client);
        }
    }

private:
    void take(int client) {
        // Only this user's own processes may command the program; the folder's mode
        // already says so, the peer's credentials make sure.
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
            peer.uid != ::getuid()) {
            ::close(client);
            return;
        }
        const auto line = read_line(client);
        if (line && _deliver(*line) == Answer::AtProgramEnd) {
            _held.push_back(client);
            return;
        }
        ::close(client);
    }

    int _fd;
    std::string _path;
    Deliver _deliver;
    std::vector<int> _held;
};

} // namespace

std::optional<std::string> command_channel_address() {
    std::optional<std::filesystem::path> folder;
    // The runtime folder is the user's alone, in memory and emptied at logout: the place
    // for a socket. Without it (a bare su, a cron job), the state folder.
    if (const auto runtime = env_path("XDG_RUNTIME_DIR"); runtime && runtime->is_absolute())
        folder = *runtime / "pindrel";
    else
        folder = state_folder();
    if (!folder || !make_private_folder(*folder))
        return std::nullopt;
    return (*folder / "commands").string();
}

std::unique_ptr<CommandChannel> CommandChannel::open(const std::string& address, Deliver deliver) {
    const SocketName name(address);
    if (!name.valid())
        return nullptr;
    struct stat seen {};
    if (::lstat(address.c_str(), &seen) == 0) {
        if (!S_ISSOCK(seen.st_mode))
            return nullptr; // something else sits at the name: not ours to remove
        if (const int live = connect_to(address); live >= 0) {
            ::close(live);
            return nullptr; // another listener answers there
        }
        ::unlink(address.c_str()); // left by a program that has ended
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    if (::bind(fd, name.addr(), name.size()) != 0 || ::chmod(address.c_str(), 0600) != 0 ||
        ::listen(fd, 8) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<SocketChannel>(fd, address, std::move(deliver));
}

SendResult send_command(const std::string& address, const std::string& command,
                        std::chrono::milliseconds timeout, Await) {
    const int fd = connect_to(address);
    if (fd < 0)
        return errno == ENOENT || errno == ECONNREFUSED ? SendResult::NoListener
                                                        : SendResult::Failed;
    const std::string line = command + "\n";
    std::size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return SendResult::Failed;
        }
        sent += static_cast<std::size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
    // The answer is the end of the connection.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0 || !wait_readable(fd, static_cast<int>(left))) {
            ::close(fd);
            return SendResult::TimedOut;
        }
        char byte;
        const ssize_t n = ::read(fd, &byte, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return SendResult::Answered;
        }
    }
}

} // namespace pindrel::platform
