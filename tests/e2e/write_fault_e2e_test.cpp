// The program against a data folder that turns read-only while the user types: it runs on,
// nothing is lost, and the first save once the folder is writable again
// stores everything typed.
#include "../core/write_faults_posix.h"
#include "harness.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace pindrel::e2e {
namespace {

// Tells when a process opens `file`: inotify, so a wait ends at the open itself.
class Opened {
public:
    explicit Opened(const fs::path& file) : _fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (_fd >= 0 && ::inotify_add_watch(_fd, file.c_str(), IN_OPEN) < 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
    ~Opened() {
        if (_fd >= 0)
            ::close(_fd);
    }
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;

    bool watching() const { return _fd >= 0; }
    // Whether `file` was opened since the last wait, waiting up to `timeout` for it.
    bool wait(std::chrono::milliseconds timeout) const {
        pollfd p{_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0)
            return false;
        char events[4096];
        while (::read(_fd, events, sizeof events) > 0) {
        }
        return true;
    }

private:
    int _fd;
};

TEST(WriteFault, TextTypedIntoAReadOnlyFolderIsSavedOnceItIsWritable) {
    XServer x;
    Sandbox home;
    const fs::path notes = home.data_dir() / "notes.json";
    // Qt's own note about a missing runtime folder would hide a message of the program.
    const fs::path runtime = home.root() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    Process app = start_program(x, home, {{"XDG_RUNTIME_DIR", runtime.string()}});
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << app.stderr_text();
    ASSERT_TRUE(wait_until([&] { return stored_text(notes) == ""; }));
    const std::string before = read_text(notes).value();

    const QPoint click = wins->front().geometry.topLeft() + NOTE_BODY.center();
    ASSERT_EQ(x.click_to_focus(click, wins->front()), 0);

    // A save looks at the notes file before it writes; one that finds the file with new
    // times but the same size reads its bytes to tell whether another program changed it.
    // With the times set back, the save tried in the read-only folder shows as an open.
    fs::last_write_time(notes, fs::last_write_time(notes) - std::chrono::hours(1));
    const Opened opened(notes);
    ASSERT_TRUE(opened.watching());

    testing::ReadOnlyFolder fault(home.data_dir());
    if (!fault.unavailable.empty())
        GTEST_SKIP() << fault.unavailable;
    ASSERT_EQ(x.type_text("abc 读写"), 0);
    ASSERT_TRUE(opened.wait(5000ms)) << "no save was tried";
    EXPECT_TRUE(app.running());
    EXPECT_EQ(read_text(notes), before);
    EXPECT_FALSE(fs::exists(home.data_dir() / "notes.json.tmp"));

    fault.lift();
    ASSERT_EQ(x.xdotool({"type", "--delay", "40", "!"}), 0);
    EXPECT_TRUE(wait_until([&] { return stored_text(notes) == "abc 读写!"; }, 3s))
        << stored_text(notes).value_or("<no text>");
    EXPECT_EQ(read_text(home.data_dir() / "notes.backup.json"), before);
    EXPECT_TRUE(app.running());
    EXPECT_EQ(app.stderr_text(), "");
}

} // namespace
} // namespace pindrel::e2e
