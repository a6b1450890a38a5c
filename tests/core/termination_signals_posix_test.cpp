#include "core/os/termination_signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <initializer_list>
#include <poll.h>

using namespace pindrel::platform;

namespace {

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 1000) == 1 && (p.revents & POLLIN);
}

} // namespace

// Each request to end is caught and announced on the descriptor instead of ending the
// process; the descriptor is quiet again once taken.
TEST(TerminationSignals, EachSignalIsAnnouncedInsteadOfEndingTheProcess) {
    const int fd = watch_termination_signals();
    ASSERT_GE(fd, 0);
    EXPECT_EQ(watch_termination_signals(), fd);
    for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
        ASSERT_EQ(::raise(sig), 0);
        ASSERT_TRUE(readable(fd)) << sig;
        EXPECT_EQ(take_termination_signals(fd), 1) << sig;
        EXPECT_EQ(take_termination_signals(fd), 0) << sig;
    }
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGHUP), 0);
    EXPECT_EQ(take_termination_signals(fd), 2);
}
