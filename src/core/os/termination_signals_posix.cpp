#include "core/os/termination_signals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace pindrel::platform {

namespace {

int write_end = -1;

void on_signal(int sig) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(sig);
    // A full pipe already holds a request; nothing more to say.
    [[maybe_unused]] const ssize_t n = ::write(write_end, &byte, 1);
    errno = saved;
}

int install() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return -1;
    }
    write_end = fds[1];
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        sigaction(sig, &action, nullptr);
    }
    return fds[0];
}

} // namespace

int watch_termination_signals() {
    static const int read_end = install();
    return read_end;
}

int take_termination_signals(int fd) {
    int taken = 0;
    unsigned char buf[64];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            taken += static_cast<int>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return taken;
        }
    }
}

} // namespace pindrel::platform
