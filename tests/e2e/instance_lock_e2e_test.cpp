// One instance whatever sits at the lock's names: ten starts at once give one program and
// nine clear refusals, with a folder at the old lock's name in the data folder and a
// folder and a FIFO at the names where the lock lives now.
#include "harness.h"

#include <algorithm>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

TEST(InstanceLockE2e, TenParallelStartsGiveOneProgram) {
    XServer x;
    Sandbox home;
    const fs::path runtime = home.root() / "run";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    fs::create_directories(home.data_dir() / ".pindrel.lock" / "inside");
    const EnvChanges env{{"XDG_RUNTIME_DIR", runtime.string()}};
    // A first start shows the lock's name in the runtime folder; the same name in the
    // state folder is where the lock goes next.
    fs::path lock;
    {
        Process first = start_program(x, home, env);
        ASSERT_TRUE(x.wait_for_windows(first.pid(), 1)) << first.stderr_text();
        // The runtime folder holds the command channel's folder too.
        for (const fs::directory_entry& entry : fs::directory_iterator(runtime)) {
            if (entry.path().extension() == ".lock")
                lock = entry.path();
        }
        first.stop();
    }
    ASSERT_FALSE(lock.empty()) << "no lock in the runtime folder";
    fs::remove(lock);
    fs::create_directories(lock / "inside");
    const fs::path next = home.home() / ".local" / "state" / "pindrel" / lock.filename();
    fs::create_directories(next.parent_path());
    ASSERT_EQ(::mkfifo(next.c_str(), 0600), 0);

    std::vector<Process> starts;
    for (int i = 0; i < 10; ++i) {
        starts.push_back(start_program(x, home, env));
    }
    const auto ended = [&] {
        return std::count_if(starts.begin(), starts.end(), [](Process& p) { return !p.running(); });
    };
    EXPECT_TRUE(wait_until([&] { return ended() >= 9; }, 15s)) << ended() << " ended";
    std::size_t refused = 0;
    Process* running = nullptr;
    for (Process& p : starts) {
        if (p.running()) {
            EXPECT_EQ(running, nullptr) << "two instances run";
            running = &p;
            continue;
        }
        EXPECT_EQ(p.wait(1s), 0);
        EXPECT_NE(p.stderr_text().find("already running"), std::string::npos) << p.stderr_text();
        ++refused;
    }
    EXPECT_EQ(refused, 9u);
    ASSERT_NE(running, nullptr);
    // Its note, and its notes list where a refused start asked for it: nothing of another.
    EXPECT_TRUE(wait_until([&] { return !x.windows(running->pid()).empty(); }))
        << running->stderr_text();
    EXPECT_EQ(x.windows().size(), x.windows(running->pid()).size());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lock)));
}

} // namespace
} // namespace pindrel::e2e
