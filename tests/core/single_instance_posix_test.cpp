#include "core/os/single_instance.h"
#include "scoped_env_posix.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pindrel::platform;
using pindrel::testing::ScopedEnv;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;

namespace {

using Files = std::vector<fs::path>;

// Asks for the guard in a forked child: another process, as a second start would be.
InstanceLock probe_in_child(const Files& files) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(static_cast<int>(lock_first_of(files)));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? static_cast<InstanceLock>(WEXITSTATUS(status))
                             : InstanceLock::unavailable;
}

// A child that takes the guard and holds it until killed.
pid_t holder_of(const Files& files) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const char got = lock_first_of(files) == InstanceLock::held ? 'y' : 'n';
        (void)!::write(ready[1], &got, 1);
        ::pause();
        ::_exit(0);
    }
    char got = 0;
    EXPECT_EQ(::read(ready[0], &got, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(got, 'y');
    return holder;
}

} // namespace

TEST(SingleInstancePosix, AnotherProcessIsRefusedUntilTheHolderDies) {
    ScratchDir dir;
    const Files files{dir / "run" / "x.lock"};
    EXPECT_EQ(probe_in_child(files), InstanceLock::held); // a child that ends frees it again
    const pid_t holder = holder_of(files);
    EXPECT_EQ(probe_in_child(files), InstanceLock::other_instance);
    EXPECT_EQ(probe_in_child(files), InstanceLock::other_instance);
    // Killed, not ended cleanly: the system still releases the lock.
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    EXPECT_EQ(probe_in_child(files), InstanceLock::held);
}

TEST(SingleInstancePosix, TheHolderKeepsTheLockAfterTheCall) {
    ScratchDir dir;
    const Files files{dir / "x.lock"};
    ASSERT_EQ(lock_first_of(files), InstanceLock::held);
    // The descriptor must outlive the call, or the lock would go with it.
    EXPECT_EQ(probe_in_child(files), InstanceLock::other_instance);
}

// Whatever sits at the lock's name: moved aside (a link removed), and the lock taken
// there, so a second start is still refused.
TEST(SingleInstancePosix, ANonFileAtTheNameIsMovedAside) {
    const std::function<void(const fs::path&)> plants[] = {
        [](const fs::path& at) { fs::create_directories(at / "inside"); },
        [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
        [](const fs::path& at) { fs::create_symlink(at.parent_path() / "elsewhere", at); },
        [](const fs::path& at) { fs::create_symlink(at.parent_path(), at); },
    };
    for (const auto& plant : plants) {
        ScratchDir dir;
        const Files files{dir / "x.lock"};
        plant(files.front());
        const pid_t holder = holder_of(files);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(files.front())));
        EXPECT_FALSE(fs::exists(dir / "elsewhere"));
        EXPECT_EQ(probe_in_child(files), InstanceLock::other_instance);
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    }
}

// A place that cannot hold the lock passes it to the next; every start takes the same
// path, so the second is refused at the same place. None at all: no start runs.
TEST(SingleInstancePosix, ThePlacesAreTriedInTurn) {
    ScratchDir dir;
    write_bytes(dir / "file", "a file, not a folder");
    fs::create_directory(dir / "shared");
    fs::permissions(dir / "shared", fs::perms::all); // anyone may write: no place for a lock
    const Files files{dir / "file" / "x.lock", dir / "shared" / "x.lock", dir / "own" / "x.lock"};
    ASSERT_EQ(lock_first_of(files), InstanceLock::held);
    EXPECT_TRUE(fs::exists(dir / "own" / "x.lock"));
    EXPECT_FALSE(fs::exists(dir / "shared" / "x.lock"));
    EXPECT_EQ(probe_in_child(files), InstanceLock::other_instance);
    EXPECT_EQ(probe_in_child({dir / "file" / "x.lock"}), InstanceLock::unavailable);
}

// The lock lives in the runtime folder, never in the data folder: a read-only or shared
// data folder guards as well, and two data folders are two guards.
TEST(SingleInstancePosix, TheLockOfADataFolderIsInTheRuntimeFolder) {
    ScratchDir dir;
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    const ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "run").c_str());
    const Files one = instance_lock_files(dir / "data");
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one.front().parent_path(), dir / "run");
    EXPECT_EQ(instance_lock_files(dir / "data" / ".").front(), one.front()); // one folder, one name
    EXPECT_NE(instance_lock_files(dir / "other").front(), one.front());

    ASSERT_EQ(acquire_single_instance(dir / "data"), InstanceLock::held);
    EXPECT_TRUE(fs::exists(one.front()));
    EXPECT_FALSE(fs::exists(dir / "data"));
    EXPECT_EQ(probe_in_child(one), InstanceLock::other_instance);
}

// An earlier version holds ".pindrel.lock" in the data folder: an upgraded start must not
// run beside it, though its own lock lies elsewhere.
TEST(SingleInstancePosix, AnEarlierVersionsLockInTheDataFolderCounts) {
    ScratchDir dir;
    fs::create_directories(dir / "run");
    fs::permissions(dir / "run", fs::perms::owner_all);
    fs::create_directories(dir / "data");
    fs::permissions(dir / "data", fs::perms::owner_all);
    const ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "run").c_str());
    const auto start = [&] {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::_exit(static_cast<int>(acquire_single_instance(dir / "data")));
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? static_cast<InstanceLock>(WEXITSTATUS(status))
                                 : InstanceLock::unavailable;
    };
    EXPECT_EQ(start(), InstanceLock::held);
    EXPECT_FALSE(fs::exists(dir / "data" / ".pindrel.lock")) << "made in the data folder";
    const pid_t earlier = holder_of({dir / "data" / ".pindrel.lock"});
    EXPECT_EQ(start(), InstanceLock::other_instance);
    ::kill(earlier, SIGKILL);
    ::waitpid(earlier, nullptr, 0);
    EXPECT_EQ(start(), InstanceLock::held);
}
