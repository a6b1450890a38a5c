// In a Wayland session that has XWayland beside it (weston's headless backend here, and
// an Xvfb as the X display), the program runs through the X server, so the note opens
// at its stored place.
#include "harness.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pindrel::e2e {
namespace {

const QRect NOTE(230, 140, 340, 380);

TEST(Wayland, WithAnXDisplayBesideItTheNoteOpensThereAtItsPlace) {
    XServer x;
    Sandbox home;
    const fs::path runtime = home.root() / "runtime";
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    const std::string socket = "pindrel-wayland";
    Process weston("/usr/bin/weston",
                   {"--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0"},
                   {{"XDG_RUNTIME_DIR", runtime.string()}, {"DISPLAY", std::nullopt}});
    ASSERT_TRUE(wait_until([&] { return fs::exists(runtime / socket); }, 10s))
        << "weston did not start";

    write_text(home.data_dir() / "notes.json", Json::array({Json{{"id", 1},
                                                                 {"text", "wayland"},
                                                                 {"todos", Json::array()},
                                                                 {"mode", "note"},
                                                                 {"style", "skeuo"},
                                                                 {"color", "yellow"},
                                                                 {"pinned", true},
                                                                 {"x", NOTE.x()},
                                                                 {"y", NOTE.y()},
                                                                 {"w", NOTE.width()},
                                                                 {"h", NOTE.height()}}})
                                                   .dump(2));
    // A Wayland session as desktops start it; no platform chosen by the user.
    Process app = start_program(x, home,
                                {{"WAYLAND_DISPLAY", socket},
                                 {"XDG_RUNTIME_DIR", runtime.string()},
                                 {"XDG_SESSION_TYPE", "wayland"},
                                 {"QT_QPA_PLATFORM", std::nullopt}});
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << "the note did not open on the X display: " << app.stderr_text();
    EXPECT_EQ(wins->front().geometry, NOTE);
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace pindrel::e2e
