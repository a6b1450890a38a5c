// The per-user installer (pindrel-setup.exe) under Wine: a silent install gives the
// program in %LOCALAPPDATA%\Programs\Pindrel, its Start-menu shortcut and its entry
// under HKCU's uninstall key with the version, and the installed program shows its note;
// a newer installer over the running program asks it to quit (it saves what was just
// typed), replaces it, and the new one shows every note; a silent uninstall removes the
// program, the shortcut, the Run value and the cache and keeps the notes. And pindrel.exe
// carries its version resource and manifest.
#include "wine_fixture.h"

#include <fstream>

namespace pindrel::e2e {
namespace {

const char* const UNINSTALL_KEY =
    R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pindrel)";
const char* const RUN_KEY = R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Run)";

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

class InstallerTest : public WineProgram {
protected:
    fs::path local() const { return prefix().appdata().parent_path() / "Local"; }
    fs::path folder() const { return local() / "Programs" / "Pindrel"; }
    fs::path installed() const { return folder() / "pindrel.exe"; }
    fs::path shortcut() const {
        return prefix().appdata() / "Microsoft/Windows/Start Menu/Programs/Pindrel.lnk";
    }
    // `wine reg query KEY /v NAME`: the value's line, empty when there is none.
    std::string reg_value(const char* key, const char* name) const {
        std::string out;
        if (prefix().run({"reg", "query", key, "/v", name}, &out) != 0)
            return {};
        const auto at = out.find(name);
        return at == std::string::npos ? std::string() : out.substr(at, out.find('\n', at) - at);
    }
    int install(const char* setup) const {
        return prefix().run({setup, "/S"}, nullptr, std::chrono::seconds(120));
    }
    std::vector<Window> installed_notes(std::size_t count) const {
        std::vector<Window> wins;
        wait_until([&] { return (wins = prefix().windows_of(installed())).size() == count; }, 30s);
        return wins;
    }
};

TEST_F(InstallerTest, InstallUpgradeOverTheRunningProgramAndUninstall) {
    // A silent install for this user alone.
    ASSERT_EQ(install(PINDREL_WINDOWS_INSTALLER), 0);
    EXPECT_TRUE(fs::is_regular_file(installed()));
    EXPECT_TRUE(fs::is_regular_file(folder() / "resources" / "pindrel.ico"));
    EXPECT_TRUE(fs::is_regular_file(folder() / "uninstall.exe"));
    EXPECT_TRUE(fs::is_regular_file(shortcut())) << shortcut();
    EXPECT_NE(reg_value(UNINSTALL_KEY, "DisplayVersion").find(PINDREL_VERSION), std::string::npos)
        << reg_value(UNINSTALL_KEY, "DisplayVersion");
    EXPECT_NE(reg_value(UNINSTALL_KEY, "DisplayName").find("Pindrel"), std::string::npos);
    EXPECT_NE(reg_value(UNINSTALL_KEY, "UninstallString").find("uninstall.exe"), std::string::npos);
    EXPECT_EQ(reg_value(RUN_KEY, "Pindrel"), "") << "start with Windows is the user's choice";

    // Marked, to tell it from the newer build's file: bytes past a program's image are
    // never loaded.
    const std::string mark = "an older build";
    std::ofstream(installed(), std::ios::binary | std::ios::app) << mark;

    Process app = prefix().start(installed());
    auto wins = installed_notes(1);
    ASSERT_EQ(wins.size(), 1u) << app.stderr_text();
    ASSERT_TRUE(wait_until([&] { return stored_text(notes()) == ""; }, 10s));
    click_to_type(wins.front(), wins.front().geometry.topLeft() + NOTE_BODY.center());
    type("kept over the upgrade");

    // The newer installer, while the program runs with the text not yet saved.
    ASSERT_EQ(install(PINDREL_WINDOWS_NEWER_INSTALLER), 0);
    EXPECT_TRUE(app.wait(20s).has_value()) << "the running program was not asked to quit";
    EXPECT_EQ(stored_text(notes()), "kept over the upgrade");
    const std::string now = bytes_of(installed());
    EXPECT_NE(now.substr(now.size() - mark.size()), mark) << "the program was not replaced";
    EXPECT_NE(reg_value(UNINSTALL_KEY, "DisplayVersion").find(PINDREL_NEWER_VERSION),
              std::string::npos)
        << reg_value(UNINSTALL_KEY, "DisplayVersion");

    Process newer = prefix().start(installed());
    ASSERT_EQ(installed_notes(1).size(), 1u) << newer.stderr_text();
    EXPECT_EQ(stored_text(notes()), "kept over the upgrade");
    // The program's own start with Windows, and its cache of drawn cards.
    ASSERT_EQ(prefix().run({"reg", "add", RUN_KEY, "/v", "Pindrel", "/d",
                            "\"" + prefix().windows_path(installed()) + "\"", "/f"}),
              0);
    write_text(local() / "Pindrel" / "cache" / "body.bin", "a picture of a note's text");
    Process asker("/usr/bin/wine", {installed().string(), "--quit"}, prefix().env());
    EXPECT_EQ(asker.wait(30s), 0);
    EXPECT_TRUE(newer.wait(20s).has_value());

    // A silent uninstall: the uninstaller goes on from a copy of itself, so wait for its work.
    ASSERT_EQ(prefix().run({(folder() / "uninstall.exe").string(), "/S"}, nullptr, 120s), 0);
    EXPECT_TRUE(wait_until([&] { return !fs::exists(folder()); }, 60s)) << "the program is left";
    EXPECT_TRUE(wait_until([&] { return reg_value(UNINSTALL_KEY, "DisplayName").empty(); }, 30s));
    EXPECT_FALSE(fs::exists(shortcut()));
    EXPECT_EQ(reg_value(RUN_KEY, "Pindrel"), "");
    EXPECT_FALSE(fs::exists(local() / "Pindrel" / "cache"));
    EXPECT_EQ(stored_text(notes()), "kept over the upgrade") << "the notes were not kept";
}

TEST_F(InstallerTest, TheProgramCarriesItsVersionAndManifest) {
    const std::string image = bytes_of(exe());
    // VS_FIXEDFILEINFO: its signature, then the file and product versions as 16-bit
    // parts, major and minor in the high word.
    unsigned major = 0, minor = 0, patch = 0;
    ASSERT_EQ(std::sscanf(PINDREL_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
    const std::string signature("\xBD\x04\xEF\xFE", 4);
    const auto fixed = image.find(signature);
    ASSERT_NE(fixed, std::string::npos) << "no VERSIONINFO";
    auto word = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(image[at])) |
               static_cast<unsigned>(static_cast<unsigned char>(image[at + 1])) << 8;
    };
    EXPECT_EQ(word(fixed + 10), major); // dwFileVersionMS, high word
    EXPECT_EQ(word(fixed + 8), minor);
    EXPECT_EQ(word(fixed + 14), patch); // dwFileVersionLS, high word
    // The strings' values follow their keys, after the key's end and padding to 32 bits.
    for (const char* key : {"ProductVersion", "FileVersion"}) {
        auto at = image.find(utf16(key) + std::string(2, '\0'));
        ASSERT_NE(at, std::string::npos) << key;
        at += utf16(key).size() + 2;
        while (at % 4 != 0 && image[at] == '\0')
            ++at;
        EXPECT_EQ(image.substr(at, utf16(PINDREL_VERSION).size()), utf16(PINDREL_VERSION)) << key;
    }

    // The manifest, resource type 24, as the mingw tools read the resource directory.
    std::string listing;
    {
        const fs::path out = prefix().root() / "objdump.txt";
        Process objdump("/usr/bin/x86_64-w64-mingw32-objdump", {"-p", exe().string()}, {}, out);
        ASSERT_EQ(objdump.wait(60s), 0);
        listing = read_text(out).value_or("");
    }
    const auto resources = listing.find("The .rsrc Resource Directory section");
    ASSERT_NE(resources, std::string::npos);
    for (const char* type : {"ID: 0x000010", "ID: 0x000018"}) // VERSIONINFO, manifest
        EXPECT_NE(listing.find(type, resources), std::string::npos) << type;
    for (const char* setting :
         {"<requestedExecutionLevel level=\"asInvoker\"", "PerMonitorV2",
          "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8",
          "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        EXPECT_NE(image.find(setting), std::string::npos) << setting;
}

} // namespace
} // namespace pindrel::e2e
