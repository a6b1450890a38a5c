// In a Wayland session that has XWayland beside it (weston's headless backend here, and
// an Xvfb as the X display), the program runs through the X server, so the note opens
// at its stored place. On Wayland alone the compositor blends the card by its alpha.
#include "harness.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pindrel::e2e {
namespace {

const QRect NOTE(230, 140, 340, 380);

// A private runtime folder, as a session has it.
fs::path runtime_dir(const Sandbox& home) {
    const fs::path runtime = home.root() / "runtime";
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    return runtime;
}

TEST(Wayland, WithAnXDisplayBesideItTheNoteOpensThereAtItsPlace) {
    XServer x;
    Sandbox home;
    const fs::path runtime = runtime_dir(home);
    const std::string socket = "pindrel-wayland";
    Process weston("/usr/bin/weston",
                   {"--backend=headless-backend.so", "--socket=" + socket, "--idle-time=0"},
                   {{"XDG_RUNTIME_DIR", runtime.string()}, {"DISPLAY", std::nullopt}});
    ASSERT_TRUE(wait_until([&] { return fs::exists(runtime / socket); }, 10s))
        << "weston did not start";

    write_text(home.data_dir() / "notes.json",
               Json::array({paper_note(1, "wayland", NOTE)}).dump(2));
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

// weston's whole output, read with its screenshooter (which --debug allows); null when
// that failed.
QImage weston_screenshot(const fs::path& runtime, const std::string& socket) {
    const fs::path dir = runtime / "shots";
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The screenshooter writes into its working folder.
    Process shooter("/bin/sh", {"-c", "cd \"$0\" && exec /usr/bin/weston-screenshooter", dir},
                    {{"XDG_RUNTIME_DIR", runtime.string()}, {"WAYLAND_DISPLAY", socket}});
    if (shooter.wait(20s) != 0)
        return {};
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".png")
            return QImage(QString::fromStdString(entry.path().string()))
                .convertToFormat(QImage::Format_RGB32);
    return {};
}

// The smallest rectangle holding every pixel that is not `desktop`.
QRect drawn_area(const QImage& shot, QRgb desktop) {
    QRect area;
    for (int y = 0; y < shot.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); ++x)
            if ((row[x] | 0xFF000000u) != desktop)
                area |= QRect(x, y, 1, 1);
    }
    return area;
}

TEST(Wayland, AloneTheCornersOfTheNoteShowTheDesktop) {
    Sandbox home;
    const fs::path runtime = runtime_dir(home);
    const std::string socket = "pindrel-wayland";
    // A white desktop and nothing else on it.
    const fs::path ini = home.root() / "weston.ini";
    write_text(ini, "[core]\nidle-time=0\n"
                    "[shell]\nbackground-color=0xffffffff\npanel-position=none\nlocking=false\n"
                    "animation=none\nstartup-animation=none\n"
                    "[input-method]\npath=/bin/true\n");
    Process weston("/usr/bin/weston",
                   {"--backend=headless-backend.so", "--use-pixman", "--width=800", "--height=600",
                    "--socket=" + socket, "--config=" + ini.string(), "--debug"},
                   {{"XDG_RUNTIME_DIR", runtime.string()}, {"DISPLAY", std::nullopt}});
    ASSERT_TRUE(wait_until([&] { return fs::exists(runtime / socket); }, 10s))
        << "weston did not start";

    write_text(home.data_dir() / "notes.json",
               Json::array({paper_note(1, "wayland", NOTE)}).dump(2));
    EnvChanges env = home.env();
    for (const auto& [k, v] : EnvChanges{{"WAYLAND_DISPLAY", socket},
                                         {"XDG_RUNTIME_DIR", runtime.string()},
                                         {"XDG_SESSION_TYPE", "wayland"},
                                         {"QT_QPA_PLATFORM", "wayland"},
                                         {"DISPLAY", std::nullopt}})
        env[k] = v; // over the sandbox's own runtime folder
    Process app(program_path(), {}, env, {}, home.root() / "stderr.txt");

    // Wherever weston puts it, the card is all that is drawn on the desktop.
    const QRgb white = qRgb(255, 255, 255);
    QImage shot;
    QRect card;
    const bool shown = wait_until(
        [&] {
            shot = weston_screenshot(runtime, socket);
            card = shot.isNull() ? QRect() : drawn_area(shot, white);
            return card.size() == NOTE.size();
        },
        30s);
    ASSERT_TRUE(shown) << "no card of the note's size on the desktop: " << card.width() << "x"
                       << card.height() << " " << app.stderr_text() << " "
                       << (shot.isNull() ? std::string()
                                         : save_artifact(shot, "weston.png").string());
    // The corners outside the rounding are the desktop, and the rim mixes into it: no
    // pixel near a corner is dark, as one over the colour key would be.
    for (const QPoint corner :
         {card.topLeft(), card.topRight(), card.bottomLeft(), card.bottomRight()}) {
        EXPECT_EQ(shot.pixel(corner), white) << corner.x() << "," << corner.y();
        const QRect block = QRect(corner - QPoint(7, 7), QSize(16, 16)).intersected(card);
        int darkest = 255;
        for (int y = block.top(); y <= block.bottom(); ++y)
            for (int x = block.left(); x <= block.right(); ++x)
                darkest = std::min(darkest, qGray(shot.pixel(x, y)));
        EXPECT_GE(darkest, 160) << "a dark rim at " << corner.x() << "," << corner.y() << " "
                                << save_artifact(shot, "weston-rim.png");
    }
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace pindrel::e2e
