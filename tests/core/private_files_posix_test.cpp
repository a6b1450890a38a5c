// The files the program writes, against links planted at their names and other users on
// the same machine: nothing outside the program's own files is ever written, and the
// notes are readable by their user alone.
#include "core/os/autostart.h"
#include "core/os/autostart_posix.h"
#include "core/os/durable_file.h"
#include "core/store/config.h"
#include "core/store/notes_store.h"
#include "core/store/paths.h"
#include "core/store/stored_text.h"
#include "scoped_env_posix.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

using namespace pindrel;
using pindrel::platform::AUTOSTART_FILE;
using pindrel::platform::desktop_entry_text;
using pindrel::testing::read_bytes;
using pindrel::testing::ScopedEnv;
using pindrel::testing::ScopedUmask;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;

namespace {

constexpr fs::perms PRIVATE_FILE = fs::perms::owner_read | fs::perms::owner_write;

fs::perms mode_of(const fs::path& path) {
    return fs::symlink_status(path).permissions();
}

// A file outside the program's folders, and a link to where a file would be made.
struct Elsewhere {
    explicit Elsewhere(const fs::path& dir) : file(dir / "elsewhere" / "secret") {
        fs::create_directories(file.parent_path());
        write_bytes(file, "not the program's");
        fs::permissions(file, fs::perms::owner_all | fs::perms::group_read);
    }
    void plant_at(const fs::path& name, int kind) const {
        if (kind == 0) {
            fs::create_symlink(file, name);
        } else {
            fs::create_symlink(file.parent_path() / "made", name);
        }
    }
    void expect_untouched() const {
        EXPECT_EQ(read_bytes(file), "not the program's");
        EXPECT_EQ(mode_of(file), fs::perms::owner_all | fs::perms::group_read);
        EXPECT_FALSE(fs::exists(file.parent_path() / "made"));
    }
    fs::path file;
};

void expect_regular(const fs::path& path, const std::string& bytes) {
    EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular) << path;
    EXPECT_EQ(read_bytes(path), bytes) << path;
}

NoteList two_notes(const char* text) {
    NoteList notes;
    notes.push_back(Json::parse(R"({"id": 1, "text": "一"})"));
    notes.push_back(Json::parse(R"({"id": 2})"));
    notes.back()["text"] = text;
    return notes;
}

} // namespace

// Each name a save goes through, with a link to a file elsewhere or to nowhere planted
// at it: the save goes through and the link's target is neither written nor created.
// (notes.json itself is not among them: a link there is the user's own, in a folder
// nobody else may write, and is followed on purpose; see linked_notes_test.cpp.)
TEST(PrivateFiles, SavesNeverWriteThroughALinkAtAnyOfTheirNames) {
    const struct {
        const char* name;
        bool notes_exist; // a save that renews the backup
    } planted[] = {
        {"notes.json.tmp", false},
        {"notes.json.tmp", true},
        {"notes.backup.json.tmp", true},
        {"notes.backup.json", true},
    };
    for (const auto& p : planted) {
        for (int kind : {0, 1}) {
            SCOPED_TRACE(std::string(p.name) + (kind == 0 ? " -> file" : " -> nowhere"));
            ScratchDir dir;
            const Elsewhere elsewhere(dir.path());
            const NotePaths paths = NotePaths::in(dir / "data");
            fs::create_directory(dir / "data");
            const NoteList before = two_notes("before");
            if (p.notes_exist) {
                ASSERT_TRUE(persist_notes(before, paths));
            }
            elsewhere.plant_at(dir / "data" / p.name, kind);

            const NoteList after = two_notes("after");
            ASSERT_TRUE(persist_notes(after, paths));
            elsewhere.expect_untouched();
            expect_regular(paths.notes, to_stored_text(after));
            EXPECT_FALSE(fs::exists(fs::symlink_status(paths.tmp)));
            EXPECT_FALSE(fs::exists(fs::symlink_status(paths.backup_tmp)));
            if (p.notes_exist) {
                expect_regular(paths.backup, to_stored_text(before));
            }
            EXPECT_EQ(to_stored_text(load_notes(paths)), to_stored_text(after));
        }
    }
}

TEST(PrivateFiles, SettingsAndTheAutostartEntryNeverWriteThroughALink) {
    const std::function<fs::path(const fs::path&)> files[] = {
        [](const fs::path& dir) { return dir / "data" / "config.json"; },
        [](const fs::path& dir) { return dir / "xdg" / "autostart" / AUTOSTART_FILE; },
    };
    for (const auto& file_in : files) {
        for (const char* suffix : {".tmp", ""}) {
            for (int kind : {0, 1}) {
                ScratchDir dir;
                const fs::path file = file_in(dir.path());
                SCOPED_TRACE(file.filename().string() + suffix +
                             (kind == 0 ? " -> file" : " -> nowhere"));
                const Elsewhere elsewhere(dir.path());
                fs::create_directories(dir / "data");
                fs::create_directories(file.parent_path());
                elsewhere.plant_at(file.string() + suffix, kind);
                const ScopedEnv xdg("XDG_CONFIG_HOME", (dir / "xdg").c_str());

                Config config(dir / "data" / "config.json");
                config.color = "pink";
                config.set_autostart(true);
                EXPECT_TRUE(config.autostart);
                elsewhere.expect_untouched();
                expect_regular(dir / "data" / "config.json", to_stored_text(Json{
                                                                 {"autostart", true},
                                                                 {"style", "skeuo"},
                                                                 {"color", "pink"},
                                                                 {"font", "auto"},
                                                             }));
                expect_regular(dir / "xdg" / "autostart" / AUTOSTART_FILE,
                               desktop_entry_text(platform::executable_path()));
                EXPECT_FALSE(fs::exists(fs::symlink_status(file.string() + ".tmp")));
            }
        }
    }
}

// With the usual umask the data folder would be 0755 and its files 0644: every note
// readable by every user of the machine.
TEST(PrivateFiles, TheDataFolderAndEveryFileInItAreTheUsersAlone) {
    ScratchDir dir;
    const ScopedUmask umask(022);
    const ScopedEnv appdata("APPDATA", (dir / "roaming" / "deep").c_str());
    const std::optional<fs::path> data = app_data_dir();
    ASSERT_TRUE(data);
    EXPECT_EQ(mode_of(*data), fs::perms::owner_all);
    // Parents are ordinary folders.
    EXPECT_EQ(mode_of(dir / "roaming" / "deep"),
              fs::perms::all & ~(fs::perms::group_write | fs::perms::others_write));

    const NotePaths paths = NotePaths::in(*data);
    ASSERT_TRUE(persist_notes(two_notes("first"), paths));
    ASSERT_TRUE(persist_notes(two_notes("second"), paths));
    Config config(*data / "config.json");
    ASSERT_TRUE(config.save_checked());
    for (const fs::path& file : {paths.notes, paths.backup, config.path}) {
        EXPECT_EQ(mode_of(file), PRIVATE_FILE) << file;
    }

    // The copy made where the file system has no hard links is private too.
    fs::remove(paths.backup);
    ASSERT_TRUE(platform::copy_file_over(paths.notes, paths.backup_tmp));
    EXPECT_EQ(mode_of(paths.backup_tmp), PRIVATE_FILE);
}

TEST(PrivateFiles, AnExistingDataFolderKeepsTheModeItsOwnerGaveIt) {
    for (const fs::perms mode :
         {fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
          fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all}) {
        ScratchDir dir;
        const ScopedUmask umask(022);
        fs::create_directories(dir / "Pindrel");
        fs::permissions(dir / "Pindrel", mode);
        const ScopedEnv appdata("APPDATA", dir.path().c_str());
        ASSERT_EQ(app_data_dir(), dir / "Pindrel");
        EXPECT_EQ(mode_of(dir / "Pindrel"), mode);
    }
}

// The autostart entry lives among the desktop's own entries and is made like them: the
// umask decides, so a user who keeps everything private gets a private entry.
TEST(PrivateFiles, TheAutostartEntryFollowsTheUmask) {
    const struct {
        mode_t umask;
        fs::perms expected;
    } cases[] = {
        {022, PRIVATE_FILE | fs::perms::group_read | fs::perms::others_read},
        {077, PRIVATE_FILE},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const ScopedUmask umask(c.umask);
        ASSERT_TRUE(platform::register_autostart_in(dir / "autostart", true, "/usr/bin/pindrel"));
        EXPECT_EQ(mode_of(dir / "autostart" / AUTOSTART_FILE), c.expected) << std::oct << c.umask;
    }
}
