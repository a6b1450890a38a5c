// The real program tells the user of their files on a desktop without a tray, in a notice
// it draws itself: a notes file set aside, and a save that cannot land. With the data
// folder full or read-only, the typed text is rescued at quit into this computer's own
// folder and given back at the next start.
#include "../core/write_faults_posix.h"
#include "harness.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <csignal>
#include <sstream>

namespace pindrel::e2e {
namespace {

std::vector<fs::path> files_in(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(prefix))
            found.push_back(it->path());
    return found;
}

class Notices : public ::testing::Test {
protected:
    fs::path notes() const { return home.data_dir() / "notes.json"; }

    // The names of the program's windows that are no notes: its notices.
    std::vector<std::string> notices(const Process& app) const {
        std::vector<std::string> names;
        for (const Window& w : x.windows(app.pid()))
            if (w.geometry.size() != QSize(340, 380))
                names.push_back(window_name(x, w.id));
        return names;
    }

    // Waits for a notice whose name holds every one of `parts`; the name, or nullopt.
    std::optional<std::string> wait_for_notice(const Process& app,
                                               const std::vector<std::string>& parts) const {
        std::optional<std::string> found;
        wait_until(
            [&] {
                for (const std::string& name : notices(app))
                    if (std::all_of(parts.begin(), parts.end(), [&](const std::string& p) {
                            return name.find(p) != std::string::npos;
                        }))
                        found = name;
                return found.has_value();
            },
            10s);
        return found;
    }

    // Types `text` at the end of the first note's text.
    void type_into(const Window& note, const std::string& text) {
        ASSERT_EQ(x.click_to_focus(note.geometry.topLeft() + NOTE_BODY.center(), note), 0);
        ASSERT_EQ(x.xdotool({"key", "ctrl+End"}), 0);
        ASSERT_EQ(x.type_text(text), 0);
    }

    XServer x;
    Sandbox home;
};

TEST_F(Notices, AnUnreadableNotesFileIsNamedWhereItWasSetAside) {
    const std::string broken = "[{\"id\": 1, \"text\": \"the current notes\", \"x\": 120, \"y\";";
    write_text(notes(), broken);
    write_text(home.data_dir() / "notes.backup.json",
               Json::array({paper_note(1, "older", QRect(120, 140, 340, 380))}).dump());
    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 2); // the note and a notice
    ASSERT_TRUE(wins) << app.stderr_text();
    const auto note = std::find_if(wins->begin(), wins->end(), [](const Window& w) {
        return w.geometry.size() == QSize(340, 380);
    });
    ASSERT_NE(note, wins->end());
    EXPECT_TRUE(wait_for_notice(app, {"便条取自备份", "notes.backup.json"}));

    // The first save keeps the unreadable bytes aside, and says so.
    type_into(*note, "!");
    ASSERT_TRUE(wait_until([&] { return stored_text(notes()) == "older!"; }));
    const std::vector<fs::path> copies = files_in(home.data_dir(), "notes.unreadable-");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(read_text(copies[0]), broken);
    const auto told = wait_for_notice(
        app, {"文件已另存", copies[0].filename().string(), "无法读取", home.data_dir().string()});
    EXPECT_TRUE(told) << "notices: " << ::testing::PrintToString(notices(app));
    EXPECT_EQ(app.stop(SIGTERM), 0);
}

// A private session bus with a tray host and a notification server on it
// (notification_server.cpp), which logs every notification it is sent.
class TrayOnTheBus {
public:
    explicit TrayOnTheBus(const fs::path& dir)
        : _socket(dir / "bus"), _log(dir / "notifications.txt"),
          _bus("/usr/bin/dbus-daemon",
               {"--session", "--nofork", "--nopidfile", "--address=unix:path=" + _socket.string()},
               {}) {
        if (!wait_until([&] { return fs::exists(_socket); }))
            throw std::runtime_error("no session bus");
        _server = std::make_unique<Process>(PINDREL_NOTIFICATION_SERVER,
                                            std::vector<std::string>{_log.string()}, env());
        if (!wait_until([&] { return fs::exists(_log.string() + ".ready"); }))
            throw std::runtime_error("no notification server");
    }
    EnvChanges env() const {
        return {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + _socket.string()}};
    }
    // The notifications received so far, "summary\tbody" each.
    std::vector<std::string> received() const {
        std::vector<std::string> lines;
        std::istringstream in(read_text(_log).value_or(""));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    fs::path _socket, _log;
    Process _bus;
    std::unique_ptr<Process> _server;
};

TEST_F(Notices, WithATrayTheNoticeIsTheTraysNotification) {
    const TrayOnTheBus tray(home.root());
    write_text(notes(), "[{\"id\": 1, \"text\": \"cut off");
    write_text(home.data_dir() / "notes.backup.json",
               Json::array({paper_note(1, "older", QRect(120, 140, 340, 380))}).dump());
    Process app = start_program(x, home, tray.env());
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << app.stderr_text();
    const auto has = [&](const std::vector<std::string>& parts) {
        const std::vector<std::string> lines = tray.received();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return std::all_of(parts.begin(), parts.end(), [&](const std::string& p) {
                return line.find(p) != std::string::npos;
            });
        });
    };
    EXPECT_TRUE(wait_until(
        [&] {
            return has({"便条取自备份", "notes.backup.json"});
        },
        10s))
        << ::testing::PrintToString(tray.received());

    type_into(wins->front(), "!");
    ASSERT_TRUE(wait_until([&] { return stored_text(notes()) == "older!"; }));
    const std::vector<fs::path> copies = files_in(home.data_dir(), "notes.unreadable-");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(wait_until(
        [&] {
            return has({"文件已另存", copies[0].filename().string(), "无法读取"});
        },
        10s))
        << ::testing::PrintToString(tray.received());
    // Told once each, and nothing drawn beside the note.
    EXPECT_EQ(tray.received().size(), 2u);
    EXPECT_EQ(x.windows(app.pid()).size(), 1u);
    EXPECT_EQ(app.stop(SIGTERM), 0);
}

// How the data folder refuses a save: a small disk that is full, or read-only.
enum class Refusal { disk_full, read_only };

class SaveRefused : public Notices, public ::testing::WithParamInterface<Refusal> {};

TEST_P(SaveRefused, TheTypedTextIsRescuedAtQuitAndGivenBackAtTheNextStart) {
    fs::create_directories(home.data_dir());
    std::unique_ptr<testing::SmallDisk> disk;
    if (GetParam() == Refusal::disk_full) {
        disk = std::make_unique<testing::SmallDisk>(home.data_dir(), "256k");
        if (!disk->unavailable.empty())
            GTEST_SKIP() << disk->unavailable;
    }
    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << app.stderr_text();
    ASSERT_TRUE(wait_until([&] { return stored_text(notes()) == ""; }));

    std::unique_ptr<testing::ReadOnlyFolder> read_only;
    if (disk) {
        ASSERT_TRUE(disk->fill());
    } else {
        read_only = std::make_unique<testing::ReadOnlyFolder>(home.data_dir());
        if (!read_only->unavailable.empty())
            GTEST_SKIP() << read_only->unavailable;
    }
    type_into(wins->front(), "kept 留着");
    EXPECT_TRUE(wait_for_notice(app, {"便条暂时无法保存", home.data_dir().string()}))
        << "notices: " << ::testing::PrintToString(notices(app));
    EXPECT_EQ(app.stop(SIGTERM), 0);
    EXPECT_EQ(stored_text(notes()), "");

    const std::vector<fs::path> rescued = files_in(home.rescue_dir(), "notes.rescued-");
    ASSERT_EQ(rescued.size(), 1u);
    EXPECT_EQ(stored_text(rescued[0]), "kept 留着");

    // Room again: the next start gives the note its text back and says where it was.
    if (disk)
        disk->drain();
    if (read_only)
        read_only->lift();
    Process again = start_program(x, home);
    ASSERT_TRUE(x.wait_for_windows(again.pid(), 2)) << again.stderr_text();
    EXPECT_TRUE(wait_until([&] { return stored_text(notes()) == "kept 留着"; }));
    const std::vector<fs::path> kept = files_in(home.rescue_dir(), "notes.restored-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(wait_for_notice(again, {"找回了上次未保存的便条", kept[0].string()}))
        << "notices: " << ::testing::PrintToString(notices(again));
    EXPECT_EQ(again.stop(SIGTERM), 0);
    EXPECT_EQ(stored_text(notes()), "kept 留着");
}

INSTANTIATE_TEST_SUITE_P(Ways, SaveRefused,
                         ::testing::Values(Refusal::disk_full, Refusal::read_only),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                             return info.param == Refusal::disk_full ? "DiskFull" : "ReadOnly";
                         });

} // namespace
} // namespace pindrel::e2e
