#include "core/os/single_instance.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace pindrel::platform;
using pindrel::testing::ScratchDir;

namespace {

constexpr int ACQUIRED = 10;
constexpr int REFUSED = 11;

// Asks for the guard in a forked child: another process, as a second start would be.
int probe_in_child(const std::filesystem::path& dir) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(acquire_single_instance(dir) ? ACQUIRED : REFUSED);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(SingleInstancePosix, AnotherProcessIsRefusedUntilTheHolderDies) {
    ScratchDir dir;
    EXPECT_EQ(probe_in_child(dir.path()), ACQUIRED); // a child that ends frees it again

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const char got = acquire_single_instance(dir.path()) ? 'y' : 'n';
        (void)!::write(ready[1], &got, 1);
        ::pause();
        ::_exit(0);
    }
    char got = 0;
    ASSERT_EQ(::read(ready[0], &got, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(got, 'y');
    EXPECT_EQ(probe_in_child(dir.path()), REFUSED);
    EXPECT_EQ(probe_in_child(dir.path()), REFUSED);

    // Killed, not ended cleanly: the system still releases the lock.
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_TRUE(std::filesystem::exists(dir / ".pindrel.lock"));
    EXPECT_EQ(probe_in_child(dir.path()), ACQUIRED);
}

TEST(SingleInstancePosix, TheHolderKeepsTheLockAfterTheCall) {
    ScratchDir dir;
    ASSERT_TRUE(acquire_single_instance(dir.path()));
    // The descriptor must outlive the call, or the lock would go with it.
    EXPECT_EQ(probe_in_child(dir.path()), REFUSED);
    EXPECT_EQ(probe_in_child(dir.path()), REFUSED);
}

TEST(SingleInstancePosix, NoLockFileMeansTheProgramRuns) {
    ScratchDir dir;
    // The folder is missing, so the lock file cannot be made.
    EXPECT_TRUE(acquire_single_instance(dir / "missing"));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}
