// pindrel.exe under Wine while another program holds notes.json open and shares nothing
// (an editor, a virus scanner): the save cannot replace the file, the text stays in
// memory, and the save tried again lands once the file is let go, without another key.
#include "wine_fixture.h"

#include <optional>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace pindrel::e2e {
namespace {

// Opens of a file by any process, as they happen (inotify: Wine's file calls are the
// host's), each with the time it was seen.
class Opens {
public:
    using Clock = std::chrono::steady_clock;

    explicit Opens(const fs::path& file) : _fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (_fd >= 0 && ::inotify_add_watch(_fd, file.c_str(), IN_OPEN) < 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
    ~Opens() {
        if (_fd >= 0)
            ::close(_fd);
    }
    Opens(const Opens&) = delete;
    Opens& operator=(const Opens&) = delete;

    bool watching() const { return _fd >= 0; }
    // Waits up to `timeout` for the first open; its time, or nullopt.
    std::optional<Clock::time_point> first(std::chrono::milliseconds timeout) const {
        return next(Clock::time_point{}, timeout);
    }
    // Waits up to `timeout` for an open at least `gap` after `after`: one of another save.
    std::optional<Clock::time_point> next(Clock::time_point after,
                                          std::chrono::milliseconds timeout,
                                          std::chrono::milliseconds gap = 0ms) const {
        const auto end = Clock::now() + timeout;
        for (auto now = Clock::now(); now < end; now = Clock::now()) {
            pollfd p{_fd, POLLIN, 0};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now);
            if (::poll(&p, 1, static_cast<int>(left.count()) + 1) <= 0)
                continue;
            alignas(inotify_event) char buf[4096];
            while (::read(_fd, buf, sizeof buf) > 0) {
            }
            if (Clock::now() - after >= gap)
                return Clock::now();
        }
        return std::nullopt;
    }

private:
    int _fd;
};

using HeldFileTest = WineProgram;

TEST_F(HeldFileTest, ASaveWhileNotesJsonIsHeldIsTriedAgainAndLandsOnceItIsLetGo) {
    Process app = start();
    auto wins = wait_for_notes(1);
    ASSERT_TRUE(wins) << app.stderr_text();
    ASSERT_TRUE(wait_until([&] { return stored_text(notes()) == ""; }, 10s));
    const std::string before = read_text(notes()).value();

    const fs::path mark = prefix().root() / "held.mark";
    const fs::path probe = exe().parent_path() / "pindrel_window_probe.exe";
    Process holder("/usr/bin/wine",
                   {probe.string(), "--hold-file", prefix().windows_path(notes()),
                    prefix().windows_path(mark)},
                   prefix().env());
    ASSERT_TRUE(wait_until([&] { return fs::exists(mark); }, 30s)) << "notes.json is not held";

    const Opens opens(notes());
    ASSERT_TRUE(opens.watching());
    click_to_type(wins->front(), wins->front().geometry.topLeft() + NOTE_BODY.center());
    type("held");
    // A save looks at notes.json first. Another save with no key typed since is the retry
    // of one that did not land.
    const auto tried = opens.first(15s);
    ASSERT_TRUE(tried) << "no save was tried";
    ASSERT_TRUE(opens.next(*tried, 15s, 500ms)) << "the save was not tried again";
    EXPECT_EQ(read_text(notes()), before);
    EXPECT_TRUE(app.running());

    // Let go: a retry lands the text with no key pressed since.
    fs::remove(mark);
    EXPECT_EQ(holder.wait(20s), 0);
    EXPECT_TRUE(wait_until([&] { return stored_text(notes()) == "held"; }, 10s))
        << stored_text(notes()).value_or("<no text>");
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace pindrel::e2e
