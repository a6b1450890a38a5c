// Closing a note is durable before it is done: with a damaged closed list on a full disk
// the note stays open and the user is told; a kill at any moment of a close leaves the
// note in exactly one of the two files once the program has started again.
#include "../core/write_faults_posix.h"
#include "harness.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <unistd.h>

namespace pindrel::e2e {
namespace {

const QRect KEPT(80, 90, 340, 380);
const QRect CLOSING(600, 140, 340, 380);

QPoint close_button(const QRect& note) {
    return note.topLeft() + QPoint(note.width() - 20, 23);
}

std::string two_notes() {
    return Json::array({paper_note(1, "stays", KEPT), paper_note(2, "to close", CLOSING)}).dump();
}

bool showing(const XServer& x, const Process& app, const QRect& note) {
    for (const Window& w : x.windows(app.pid()))
        if (w.geometry == note)
            return true;
    return false;
}

TEST(CloseFault, ADamagedClosedListOnAFullDiskKeepsTheNoteOpenAndSaysSo) {
    XServer x;
    Sandbox home;
    fs::create_directories(home.data_dir());
    testing::SmallDisk disk(home.data_dir(), "1m");
    if (!disk.unavailable.empty())
        GTEST_SKIP() << disk.unavailable;
    const fs::path notes = home.data_dir() / "notes.json";
    const fs::path closed = home.data_dir() / "notes.closed.json";
    // No JSON a reader could mend: the close must keep these bytes aside before it writes.
    const std::string damaged = "[{\"closed_at\": " + std::string(64 * 1024, '#');
    write_text(notes, two_notes());
    write_text(closed, damaged);

    Process app = start_program(x, home);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 2)) << app.stderr_text();
    ASSERT_TRUE(wait_until([&] { return showing(x, app, CLOSING); }));
    ASSERT_TRUE(disk.fill());

    ASSERT_EQ(x.click(close_button(CLOSING)), 0);
    // The user is told, in a notice naming the list and its folder.
    ASSERT_TRUE(wait_until([&] {
        for (const Window& w : x.windows(app.pid())) {
            const std::string name = window_name(x, w.id);
            if (name.find("notes.closed.json") != std::string::npos &&
                name.find(home.data_dir().string()) != std::string::npos)
                return true;
        }
        return false;
    })) << app.stderr_text();
    EXPECT_TRUE(showing(x, app, CLOSING));
    EXPECT_EQ(stored_text_of(notes, 2), "to close");
    EXPECT_EQ(read_text(closed), damaged);

    // With room again the same click closes it, and the damaged list is kept aside.
    disk.drain();
    ASSERT_EQ(x.click(close_button(CLOSING)), 0);
    EXPECT_TRUE(wait_until([&] { return stored_entry(closed, 2, "note").has_value(); }));
    EXPECT_TRUE(wait_until([&] { return !stored_entry(notes, 2); }));
    EXPECT_EQ(files_holding(home.data_dir(), damaged).size(), 1u);
    EXPECT_TRUE(app.running());
}

// Holds every open of a file in a folder by one process until it is answered (fanotify
// permission events, root only): a kill then lands between two steps of a save, however
// fast the disk. Everyone else's opens go through; the test opens nothing there meanwhile.
class HeldOpens {
public:
    HeldOpens(const fs::path& dir, pid_t pid)
        : _fd(::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE)), _pid(pid) {
        if (_fd >= 0 &&
            ::fanotify_mark(_fd, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD | FAN_ONDIR,
                            AT_FDCWD, dir.c_str()) != 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
    // Closing the group lets every open still held go on.
    ~HeldOpens() {
        if (_fd >= 0)
            ::close(_fd);
    }
    HeldOpens(const HeldOpens&) = delete;
    HeldOpens& operator=(const HeldOpens&) = delete;

    bool holding() const { return _fd >= 0; }
    // Lets the process's first `count` opens go on and returns while the next one is held
    // (true), or once `timeout` passes without it (false).
    bool hold_after(int count, std::chrono::milliseconds timeout) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd p{_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return false;
            alignas(fanotify_event_metadata) char buf[4096];
            const ssize_t n = ::read(_fd, buf, sizeof buf);
            bool held = false;
            auto* e = reinterpret_cast<fanotify_event_metadata*>(buf);
            for (ssize_t len = n; FAN_EVENT_OK(e, len); e = FAN_EVENT_NEXT(e, len)) {
                const bool ours = e->pid == _pid;
                if (ours && !held && _passed == count) {
                    held = true; // answered when the group closes, after the kill
                } else {
                    _passed += ours ? 1 : 0;
                    const fanotify_response allow{e->fd, FAN_ALLOW};
                    [[maybe_unused]] const ssize_t w = ::write(_fd, &allow, sizeof allow);
                }
                if (e->fd >= 0)
                    ::close(e->fd);
            }
            if (held)
                return true;
        }
    }

private:
    int _fd;
    pid_t _pid;
    int _passed = 0;
};

// Kills land while the close opens its first file, its second, and so on until it opens
// no more; the last run kills after the close is done.
TEST(CloseFault, AKillDuringACloseLeavesTheNoteInOneFileAfterTheNextStart) {
    XServer x;
    Sandbox home;
    const fs::path notes = home.data_dir() / "notes.json";
    const fs::path closed = home.data_dir() / "notes.closed.json";
    bool held = true;
    for (int opens = 0; held; ++opens) {
        SCOPED_TRACE("kill at open " + std::to_string(opens + 1) + " of the close");
        fs::remove_all(home.data_dir());
        write_text(notes, two_notes());
        {
            Process app = start_program(x, home);
            ASSERT_TRUE(x.wait_for_windows(app.pid(), 2)) << app.stderr_text();
            ASSERT_TRUE(wait_until([&] { return showing(x, app, CLOSING); }));
            // Settled: the start's own writes are done before the hold begins.
            ASSERT_TRUE(wait_until([&] { return stored_text_of(notes, 2).has_value(); }));
            HeldOpens hold(home.data_dir(), app.pid());
            if (!hold.holding())
                GTEST_SKIP() << "fanotify permission events need root";
            ASSERT_EQ(x.click(close_button(CLOSING)), 0);
            held = hold.hold_after(opens, 1s);
            app.signal(SIGKILL);
            ASSERT_EQ(app.wait(), 128 + SIGKILL);
        }
        Process again = start_program(x, home);
        ASSERT_TRUE(wait_until([&] { return x.windows(again.pid()).size() >= 1; }, 10s))
            << again.stderr_text();
        ASSERT_EQ(again.stop(), 0) << again.stderr_text();
        const bool open = stored_entry(notes, 2).has_value();
        const bool kept_closed = stored_entry(closed, 2, "note").has_value();
        EXPECT_NE(open, kept_closed) << "open " << open << ", in the closed list " << kept_closed;
        EXPECT_EQ(stored_text_of(notes, 1), "stays");
    }
}

} // namespace
} // namespace pindrel::e2e
