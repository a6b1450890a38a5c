// The installed program: `cmake --install` of this build into a private DESTDIR (what
// `make install` runs), the installed binary started under Xvfb and finding its icon,
// the launcher and the AppStream file checked by their validators, and the uninstall
// script removing exactly what was installed.
#include "harness.h"

#include <QImage>
#include <chrono>
#include <climits>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
// After gtest, whose identifiers Xlib's macros (None, Bool) would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace pindrel::e2e {
namespace {

constexpr int ICON_SIZES[] = {16, 32, 48, 64, 128, 256};

fs::path build_dir() {
    return program_path().parent_path();
}

// A value of this build's cache.
std::string cached(const std::string& key) {
    std::ifstream cache(build_dir() / "CMakeCache.txt");
    for (std::string line; std::getline(cache, line);)
        if (line.rfind(key, 0) == 0)
            return line.substr(key.size());
    return {};
}

// The cmake that configured this build.
std::string cmake_command() {
    return cached("CMAKE_COMMAND:INTERNAL=");
}

fs::path uninstall_script() {
    return fs::path(cached("pindrel_SOURCE_DIR:STATIC=")) / "cmake/PindrelUninstall.cmake";
}

std::vector<std::string> lines_of(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

// Runs a command to its end; its exit status and what it printed.
struct Outcome {
    int status = -1;
    std::string output;
};
Outcome run(const Sandbox& home, const std::vector<std::string>& argv, const EnvChanges& env = {}) {
    static int runs = 0;
    const fs::path out = home.root() / ("run-" + std::to_string(++runs) + ".txt");
    Process p(argv.front(), {argv.begin() + 1, argv.end()}, env, out, out);
    const auto status = p.wait(60s);
    return {status.value_or(-1), read_text(out).value_or("")};
}

// The first image of the window's _NET_WM_ICON, the icon Qt gave the window;
// a null image when the window has none.
QImage window_icon(const XServer& x, unsigned long window) {
    Display* dpy = x.connection();
    const Atom prop = XInternAtom(dpy, "_NET_WM_ICON", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    QImage icon;
    if (XGetWindowProperty(dpy, window, prop, 0, LONG_MAX / 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count >= 2) {
        const auto* v = reinterpret_cast<const unsigned long*>(data);
        const unsigned long w = v[0], h = v[1];
        if (w > 0 && h > 0 && w <= 1024 && h <= 1024 && count >= 2 + w * h) {
            icon = QImage(int(w), int(h), QImage::Format_ARGB32);
            for (unsigned long y = 0; y < h; ++y)
                for (unsigned long i = 0; i < w; ++i)
                    icon.setPixel(int(i), int(y), QRgb(v[2 + y * w + i] & 0xFFFFFFFFu));
        }
    }
    if (data != nullptr)
        XFree(data);
    return icon;
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of the prefix that exists before: uninstalling must leave it and its
        // other files alone.
        write_text(stage / "usr/share/applications/other.desktop", "[Desktop Entry]\n");
        // Installed as the component of every rule, so the manifest is
        // install_manifest_Unspecified.txt: the build's own install_manifest.txt, which
        // `make uninstall` reads after a real `make install`, stays as it was.
        const Outcome r = run(home,
                              {cmake_command(), "--install", build_dir().string(), "--component",
                               "Unspecified", "--prefix", "/usr"},
                              {{"DESTDIR", stage.string()}});
        ASSERT_EQ(r.status, 0) << r.output;
        manifest = lines_of(build_dir() / "install_manifest_Unspecified.txt");
        ASSERT_FALSE(manifest.empty());
    }
    void TearDown() override {
        // Whatever the test left, the next run starts from no record.
        std::error_code ec;
        fs::remove(build_dir() / "install_manifest_Unspecified.txt", ec);
        fs::remove(build_dir() / "install_dirs_Unspecified.txt", ec);
    }

    fs::path staged(const std::string& path) const {
        return stage / fs::path(path).relative_path();
    }

    Outcome uninstall() const {
        return run(home, {cmake_command(), "-DBUILD_DIR=" + build_dir().string(),
                          "-DMANIFEST=install_manifest_Unspecified.txt", "-P",
                          uninstall_script().string()});
    }

    Process start_installed() const {
        EnvChanges env = home.env();
        for (const auto& [k, v] : x.env())
            env[k] = v;
        env["LANG"] = "C.UTF-8";
        return Process(staged("/usr/bin/pindrel"), {}, env, fs::path{},
                       home.root() / "installed-stderr.txt");
    }

    XServer x;
    Sandbox home;
    fs::path stage = home.root() / "stage";
    std::vector<std::string> manifest;
};

TEST_F(InstallTest, InstallsTheProgramBesideItsResourcesWithLauncherAndIcons) {
    const std::set<std::string> listed(manifest.begin(), manifest.end());
    std::set<std::string> expected = {"/usr/lib/pindrel/pindrel",
                                      "/usr/lib/pindrel/resources/pindrel.ico",
                                      "/usr/bin/pindrel",
                                      "/usr/share/applications/pindrel.desktop",
                                      "/usr/share/metainfo/pindrel.metainfo.xml",
                                      "/usr/share/icons/hicolor/scalable/apps/pindrel.svg"};
    for (int n : ICON_SIZES)
        expected.insert("/usr/share/icons/hicolor/" + std::to_string(n) + "x" + std::to_string(n) +
                        "/apps/pindrel.png");
    EXPECT_EQ(listed, expected);

    // bin/pindrel leads to the program in its own folder, relatively, so it holds
    // under any DESTDIR.
    const fs::path link = staged("/usr/bin/pindrel");
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../lib/pindrel/pindrel");
    EXPECT_TRUE(fs::equivalent(link, staged("/usr/lib/pindrel/pindrel")));
    EXPECT_EQ(read_text(staged("/usr/lib/pindrel/resources/pindrel.ico")),
              read_text(build_dir() / "resources/pindrel.ico"));

    for (int n : ICON_SIZES) {
        const QImage png(
            QString::fromStdString(staged("/usr/share/icons/hicolor/" + std::to_string(n) + "x" +
                                          std::to_string(n) + "/apps/pindrel.png")
                                       .string()));
        EXPECT_EQ(png.size(), QSize(n, n)) << n;
        EXPECT_TRUE(png.hasAlphaChannel()) << n;
    }

    const std::string entry =
        read_text(staged("/usr/share/applications/pindrel.desktop")).value_or("");
    for (const char* line :
         {"\nName=Pindrel\n", "\nName[zh_CN]=檀屿\n", "\nCategories=Utility;\n", "\nIcon=pindrel\n",
          "\nExec=/usr/bin/pindrel\n", "\nType=Application\n"})
        EXPECT_NE(entry.find(line), std::string::npos) << line << " missing from:\n" << entry;

    const Outcome desktop = run(home, {"/usr/bin/desktop-file-validate",
                                       staged("/usr/share/applications/pindrel.desktop")});
    EXPECT_EQ(desktop.status, 0) << desktop.output;
    EXPECT_EQ(desktop.output, "") << "hints or warnings";
    const Outcome appstream = run(home, {"/usr/bin/appstream-util", "validate-relax", "--nonet",
                                         staged("/usr/share/metainfo/pindrel.metainfo.xml")});
    EXPECT_EQ(appstream.status, 0) << appstream.output;
    // The release it names is the project's version.
    const std::string version = cached("CMAKE_PROJECT_VERSION:STATIC=");
    ASSERT_FALSE(version.empty());
    EXPECT_NE(read_text(staged("/usr/share/metainfo/pindrel.metainfo.xml"))
                  .value_or("")
                  .find("<release version=\"" + version + "\""),
              std::string::npos);
}

TEST_F(InstallTest, InstalledProgramStartsAndFindsItsIconBesideIt) {
    {
        Process app = start_installed();
        auto wins = x.wait_for_windows(app.pid(), 1);
        ASSERT_TRUE(wins) << "stderr: "
                          << read_text(home.root() / "installed-stderr.txt").value_or("");
        EXPECT_TRUE(fs::exists(home.data_dir() / "notes.json"));
        // The icon is decoded once the first note is on screen.
        QImage icon;
        ASSERT_TRUE(wait_until([&] {
            icon = window_icon(x, wins->front().id);
            return !icon.isNull();
        })) << "the note window has no icon";
        // The largest image of the program's icon: the red pin's head at the top.
        EXPECT_EQ(icon.size(), QSize(256, 256));
        const QColor pin = QColor::fromRgba(icon.pixel(126, 66));
        EXPECT_EQ(pin.alpha(), 255);
        EXPECT_GT(pin.red(), 150);
        EXPECT_LT(pin.green(), 90);
        app.stop();
    }
    // The icon came from the installed folder: without it the window has none.
    fs::remove(staged("/usr/lib/pindrel/resources/pindrel.ico"));
    Process app = start_installed();
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins);
    // Past the moment the icon came above: the first paint of the note queues the icon
    // step, so a right click once the note is on screen opens the card's menu after it.
    const QRect note = wins->front().geometry;
    ASSERT_TRUE(wait_until([&] {
        const QImage shot = x.screenshot(note);
        return ground_of(shot).count < long(shot.width()) * shot.height();
    })) << "the note was never drawn";
    ASSERT_EQ(x.click(note.topLeft() + QPoint(10, 200), 3), 0);
    ASSERT_TRUE(x.wait_for_window_of_width(app.pid(), 220)) << "no menu at a right click";
    EXPECT_TRUE(window_icon(x, wins->front().id).isNull());
}

TEST_F(InstallTest, UninstallRemovesExactlyWhatWasInstalled) {
    const Outcome r = uninstall();
    ASSERT_EQ(r.status, 0) << r.output;
    for (const std::string& f : manifest)
        EXPECT_FALSE(fs::exists(fs::symlink_status(staged(f)))) << f;
    // The folders the install created are gone; the one that was there stays, with its file.
    for (const char* gone : {"/usr/lib", "/usr/bin", "/usr/share/icons", "/usr/share/metainfo"})
        EXPECT_FALSE(fs::exists(staged(gone))) << gone;
    EXPECT_TRUE(fs::exists(staged("/usr/share/applications/other.desktop")));
    EXPECT_FALSE(fs::exists(build_dir() / "install_manifest_Unspecified.txt"));

    // Uninstalling a staged tree under another DESTDIR is refused, not done at the
    // manifest's bare paths.
    const Outcome again = run(home,
                              {cmake_command(), "--install", build_dir().string(), "--component",
                               "Unspecified", "--prefix", "/usr"},
                              {{"DESTDIR", stage.string()}});
    ASSERT_EQ(again.status, 0) << again.output;
    const Outcome wrong =
        run(home,
            {cmake_command(), "-DBUILD_DIR=" + build_dir().string(),
             "-DMANIFEST=install_manifest_Unspecified.txt", "-P", uninstall_script().string()},
            {{"DESTDIR", (home.root() / "elsewhere").string()}});
    EXPECT_NE(wrong.status, 0);
    EXPECT_TRUE(fs::exists(staged("/usr/lib/pindrel/pindrel")));
}

} // namespace
} // namespace pindrel::e2e
