// Quitting writes the notes file once, whatever the number of notes; a file of more notes
// than a desktop can hold opens a bounded number of windows and keeps the rest as it was.
#include "harness.h"

#include <csignal>
#include <gtest/gtest.h>

#include <algorithm>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace pindrel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Counts the saves that land as `name` in `dir`: each puts a new file in place by a rename.
class Landings {
public:
    Landings(const fs::path& dir, std::string name)
        : _fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), _name(std::move(name)) {
        if (_fd >= 0)
            ::inotify_add_watch(_fd, dir.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~Landings() {
        if (_fd >= 0)
            ::close(_fd);
    }
    Landings(const Landings&) = delete;
    Landings& operator=(const Landings&) = delete;

    // The saves so far.
    int count() {
        alignas(inotify_event) char buf[65536];
        ssize_t n;
        while ((n = ::read(_fd, buf, sizeof buf)) > 0)
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len > 0 && _name == e->name)
                    ++_count;
                p += sizeof(inotify_event) + e->len;
            }
        return _count;
    }

private:
    int _fd;
    std::string _name;
    int _count = 0;
};

Json notes_of(std::size_t count) {
    Json list = Json::array();
    for (std::size_t i = 0; i < count; ++i) {
        const int at = static_cast<int>(i % 40);
        list.push_back(paper_note(static_cast<long long>(i + 1), "note " + std::to_string(i + 1),
                                  QRect(20 + at * 20, 20 + at * 10, 340, 380)));
    }
    return list;
}

TEST(QuitOnce, SigtermWithAHundredOpenNotesWritesTheNotesFileOnce) {
    XServer x;
    Sandbox home;
    const fs::path notes = home.data_dir() / "notes.json";
    write_text(notes, notes_of(100).dump());
    Process app = start_program(x, home);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 100, 60s)) << app.stderr_text();
    // Every note on screen; whatever a start writes is done once the file settles.
    Landings landed(home.data_dir(), "notes.json");
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(10s), 0) << app.stderr_text();
    EXPECT_EQ(landed.count(), 1);
    const Json stored = read_json(notes).value();
    ASSERT_EQ(stored.size(), 100u);
    EXPECT_EQ(stored[99]["text"], "note 100");
}

TEST(QuitOnce, AMillionNotesOpenBoundedWindowsAndQuitWithinFiveSeconds) {
    XServer x;
    Sandbox home;
    const fs::path notes = home.data_dir() / "notes.json";
    write_text(notes, notes_of(1'000'000).dump());
    Process app = start_program(x, home);
    ASSERT_TRUE(wait_until([&] { return x.windows(app.pid()).size() >= 500; }, 90s))
        << x.windows(app.pid()).size() << app.stderr_text();
    // No window beyond the bound: the start tells of the rest, in a notice of its own.
    const auto windows_of_notes = [&] {
        const std::vector<Window> all = x.windows(app.pid());
        return std::count_if(all.begin(), all.end(),
                             [](const Window& w) { return w.geometry.size() == QSize(340, 380); });
    };
    ASSERT_TRUE(wait_until([&] {
        for (const Window& w : x.windows(app.pid()))
            if (window_name(x, w.id).find("999500 张便条") != std::string::npos)
                return true;
        return false;
    }));
    EXPECT_EQ(windows_of_notes(), 500);
    const long resident = app.resident_kb();
    std::printf("500 windows of a million notes: %ld kB resident\n", resident);
    EXPECT_LT(resident, 2'000'000L);

    const auto signalled = Clock::now();
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait(10s), 0) << app.stderr_text();
    EXPECT_LT(Clock::now() - signalled, 5s);
    EXPECT_EQ(x.windows().size(), 0u);
    // The notes beyond the bound are saved back as they were.
    const Json stored = read_json(notes).value();
    ASSERT_EQ(stored.size(), 1'000'000u);
    EXPECT_EQ(stored[999'999], notes_of(1'000'000)[999'999]);
}

} // namespace
} // namespace pindrel::e2e
