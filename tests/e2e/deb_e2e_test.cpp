// The Debian package: `make deb`'s script builds it from this build, lintian finds no
// error in it, dpkg installs it into a root of the test's own, the installed program
// starts under Xvfb with its notes in the XDG data folder, and removing the package takes
// its files and leaves the notes.
#include "harness.h"

#include <fstream>
#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

fs::path build_dir() {
    return program_path().parent_path();
}

std::string cached(const std::string& key) {
    std::ifstream cache(build_dir() / "CMakeCache.txt");
    for (std::string line; std::getline(cache, line);)
        if (line.rfind(key, 0) == 0)
            return line.substr(key.size());
    return {};
}

struct Outcome {
    int status = -1;
    std::string output;
};

class DebTest : public ::testing::Test {
protected:
    Outcome run(const std::vector<std::string>& argv, std::chrono::seconds timeout = 120s) const {
        static int runs = 0;
        const fs::path out = home.root() / ("run-" + std::to_string(++runs) + ".txt");
        Process p(argv.front(), {argv.begin() + 1, argv.end()}, {}, out, out);
        const auto status = p.wait(timeout);
        return {status.value_or(-1), read_text(out).value_or("")};
    }
    // dpkg on the test's own root, with a database of its own; the libraries the
    // package depends on are this machine's, outside that root.
    Outcome dpkg(std::vector<std::string> args) const {
        args.insert(args.begin(), {"/usr/bin/dpkg", "--root=" + root.string(),
                                   "--log=" + (home.root() / "dpkg.log").string(),
                                   "--force-not-root", "--force-depends"});
        return run(args);
    }

    XServer x;
    Sandbox home;
    fs::path root = home.root() / "root";
};

TEST_F(DebTest, PackageInstallsStartsTheProgramAndIsRemovedLeavingTheNotes) {
    const fs::path source = cached("pindrel_SOURCE_DIR:STATIC=");
    const std::string version = cached("CMAKE_PROJECT_VERSION:STATIC=");
    ASSERT_FALSE(version.empty());
    const Outcome built = run({(source / "scripts/package-deb.sh").string(), build_dir().string(),
                               (home.root() / "out").string()});
    ASSERT_EQ(built.status, 0) << built.output;
    const fs::path deb = home.root() / "out" / ("pindrel_" + version + "_amd64.deb");
    ASSERT_TRUE(fs::exists(deb)) << built.output;

    const Outcome fields = run({"/usr/bin/dpkg-deb", "--field", deb.string()});
    ASSERT_EQ(fields.status, 0) << fields.output;
    for (const std::string& line : std::vector<std::string>{
             "Package: pindrel\n", "Version: " + version + "\n", "Architecture: amd64\n"})
        EXPECT_NE(fields.output.find(line), std::string::npos) << line << fields.output;
    // The dependencies were read off the binary: its Qt and X libraries.
    for (const char* library : {"libqt6widgets6", "libqt6gui6", "libx11-6", "libc6"})
        EXPECT_NE(fields.output.find(library), std::string::npos) << library << fields.output;

    const Outcome lint = run({"/usr/bin/lintian", "--fail-on", "error", deb.string()});
    EXPECT_EQ(lint.status, 0) << lint.output;
    EXPECT_EQ(lint.output.find("\nE: "), std::string::npos) << lint.output;
    EXPECT_NE(lint.output.rfind("E: ", 0), 0u) << lint.output;

    for (const char* d : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"})
        fs::create_directories(root / d);
    write_text(root / "var/lib/dpkg/status", "");
    const Outcome installed = dpkg({"--install", deb.string()});
    ASSERT_EQ(installed.status, 0) << installed.output;
    for (const char* file :
         {"usr/lib/pindrel/pindrel", "usr/lib/pindrel/resources/pindrel.ico",
          "usr/share/applications/pindrel.desktop", "usr/share/metainfo/pindrel.metainfo.xml",
          "usr/share/icons/hicolor/48x48/apps/pindrel.png", "usr/share/doc/pindrel/copyright"})
        EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
    EXPECT_NE(read_text(root / "usr/share/applications/pindrel.desktop")
                  .value_or("")
                  .find("\nExec=/usr/bin/pindrel\n"),
              std::string::npos);

    // Without APPDATA, as on a Linux desktop: the notes go to $XDG_DATA_HOME/Pindrel.
    const fs::path data = home.home() / "data" / "Pindrel";
    {
        EnvChanges env = home.env();
        for (const auto& [k, v] : x.env())
            env[k] = v;
        env["APPDATA"] = std::nullopt;
        env["LANG"] = "C.UTF-8";
        Process app(root / "usr/bin/pindrel", {}, env, fs::path{}, home.root() / "stderr.txt");
        const auto wins = x.wait_for_windows(app.pid(), 1, 20s);
        ASSERT_TRUE(wins) << read_text(home.root() / "stderr.txt").value_or("");
        EXPECT_EQ(wins->front().geometry.size(), QSize(340, 380));
        ASSERT_TRUE(wait_until([&] { return stored_text(data / "notes.json").has_value(); }, 10s));
        EXPECT_EQ(app.stop(), 0);
    }
    EXPECT_FALSE(fs::exists(home.home() / "Pindrel"));
    EXPECT_FALSE(fs::exists(home.data_dir()));
    const auto notes = read_text(data / "notes.json");
    ASSERT_TRUE(notes);

    const Outcome removed = dpkg({"--purge", "pindrel"});
    ASSERT_EQ(removed.status, 0) << removed.output;
    for (const char* gone :
         {"usr/lib/pindrel", "usr/bin/pindrel", "usr/share/applications/pindrel.desktop",
          "usr/share/metainfo/pindrel.metainfo.xml", "usr/share/doc/pindrel"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(root / gone))) << gone;
    EXPECT_EQ(read_text(data / "notes.json"), notes);
}

} // namespace
} // namespace pindrel::e2e
