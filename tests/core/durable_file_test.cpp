// The file steps of a save, as every system must do them: the same cases run natively,
// under the sanitizers and under Wine. What only one system has (file modes, a full disk,
// names opened by a literal wide string) is in durable_file_posix_test and
// durable_file_win_test.
#include "core/os/durable_file.h"
#include "core/store/json.h"
#include "core/store/notes_store.h"
#include "core/store/stored_text.h"
#include "records.h"
#include "scratch_dir.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <system_error>

using namespace pindrel;
using namespace std::string_literals;
using pindrel::testing::first_start_record;
using pindrel::testing::read_bytes;
using pindrel::testing::ScratchDir;
using pindrel::testing::test_data;
using pindrel::testing::write_bytes;

namespace {

namespace fs = std::filesystem;

std::set<fs::path> names_in(const fs::path& dir) {
    std::set<fs::path> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename());
    return names;
}

TEST(DurableFile, WriteCreatesOrEmptiesAndReportsFailures) {
    ScratchDir dir;
    for (const bool flush : {false, true}) {
        SCOPED_TRACE(flush ? "flushed" : "plain");
        write_bytes(dir / "f", "a much longer earlier content\r\n");
        EXPECT_TRUE(platform::write_file(dir / "f", "new\r\n", flush));
        EXPECT_EQ(read_bytes(dir / "f"), "new\r\n");
        EXPECT_TRUE(platform::write_file(dir / "g", std::string(3 << 20, 'x'), flush));
        EXPECT_EQ(fs::file_size(dir / "g"), 3u << 20);
        EXPECT_TRUE(platform::write_file(dir / "empty", "", flush));
        EXPECT_TRUE(fs::exists(dir / "empty"));
        EXPECT_EQ(fs::file_size(dir / "empty"), 0u);
    }
    fs::create_directory(dir / "folder");
    EXPECT_FALSE(platform::write_file(dir / "folder", "x", true));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_FALSE(platform::write_file(dir / "missing" / "f", "x", false));
}

// The first save finds no target, every later one finds one (where a plain rename fails).
TEST(DurableFile, ReplaceSwapsInOneStepOrLeavesBothAlone) {
    ScratchDir dir;
    for (const char* text : {"first", "second"}) {
        SCOPED_TRACE(text);
        write_bytes(dir / "new", text);
        ASSERT_TRUE(platform::replace_file(dir / "new", dir / "old"));
        EXPECT_EQ(read_bytes(dir / "old"), text);
        EXPECT_FALSE(fs::exists(dir / "new"));
    }
    EXPECT_FALSE(platform::replace_file(dir / "absent", dir / "old"));
    EXPECT_EQ(read_bytes(dir / "old"), "second");

    write_bytes(dir / "src", "src");
    fs::create_directory(dir / "busy");
    write_bytes(dir / "busy" / "inside", "x");
    EXPECT_FALSE(platform::replace_file(dir / "src", dir / "busy"));
    EXPECT_EQ(read_bytes(dir / "src"), "src");
    EXPECT_EQ(read_bytes(dir / "busy" / "inside"), "x");
}

TEST(DurableFile, AtomicWriteLeavesTheNewFileAloneOrTheOldOneAsItWas) {
    ScratchDir dir;
    for (const char* text : {"first\r\n", "second"}) {
        ASSERT_TRUE(platform::write_file_atomically(dir / "notes.json", text, true));
        EXPECT_EQ(read_bytes(dir / "notes.json"), text);
        EXPECT_EQ(names_in(dir.path()), std::set<fs::path>{"notes.json"});
    }
    // A folder where the temporary file goes: the write fails and the target stays.
    fs::create_directories(dir / "notes.json.tmp" / "inner");
    EXPECT_FALSE(platform::write_file_atomically(dir / "notes.json", "third", false));
    EXPECT_EQ(read_bytes(dir / "notes.json"), "second");
}

// The second copy over an existing backup is the one the mingw standard library refuses.
TEST(DurableFile, CopyOverReplacesTheTargetOnlyWithAReadableSource) {
    ScratchDir dir;
    write_bytes(dir / "to", "a longer file that was there before");
    for (const char* text : {"first notes\r\n", "short"}) {
        SCOPED_TRACE(text);
        write_bytes(dir / "from", text);
        ASSERT_TRUE(platform::copy_file_over(dir / "from", dir / "to"));
        EXPECT_EQ(read_bytes(dir / "to"), text);
        EXPECT_EQ(read_bytes(dir / "from"), text);
    }
    EXPECT_TRUE(platform::copy_file_over(dir / "from", dir / "new"));
    EXPECT_EQ(read_bytes(dir / "new"), "short");

    fs::create_directory(dir / "folder");
    EXPECT_FALSE(platform::copy_file_over(dir / "folder", dir / "to"));
    EXPECT_FALSE(platform::copy_file_over(dir / "absent", dir / "to"));
    EXPECT_EQ(read_bytes(dir / "to"), "short");
    EXPECT_FALSE(platform::copy_file_over(dir / "from", dir / "folder"));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

// The backup on its way is a second name of the saved notes; the next save puts a new file
// in place of the notes, and the second name keeps what was saved before.
TEST(DurableFile, LinkGivesTheSameFileASecondNameOverAStaleOne) {
    ScratchDir dir;
    write_bytes(dir / "from", "notes\r\n");
    write_bytes(dir / "to", "left over by a save that was cut short");
    ASSERT_TRUE(platform::link_or_copy(dir / "from", dir / "to"));
    EXPECT_EQ(read_bytes(dir / "to"), "notes\r\n");
    write_bytes(dir / "new", "newer");
    ASSERT_TRUE(platform::replace_file(dir / "new", dir / "from"));
    EXPECT_EQ(read_bytes(dir / "to"), "notes\r\n");
    EXPECT_EQ(read_bytes(dir / "from"), "newer");

    fs::create_directory(dir / "folder");
    EXPECT_FALSE(platform::link_or_copy(dir / "folder", dir / "other"));
    EXPECT_FALSE(platform::link_or_copy(dir / "absent", dir / "other"));
    EXPECT_FALSE(fs::exists(dir / "other"));
    EXPECT_FALSE(platform::link_or_copy(dir / "from", dir / "folder"));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

// Whatever was planted at the name a file step writes (a second hard name of a file
// elsewhere, which every user may make to a file they can read; links to a file, to
// nowhere or to a folder, where the system lets a user make them): the step replaces the
// name, and what it led to is neither written nor created.
TEST(DurableFile, NoStepWritesThroughWhatWasPlantedAtItsName) {
    enum class Plant { hard_link, symlink, dangling_symlink, folder_symlink };
    const struct {
        const char* step;
        std::function<bool(const fs::path& dir, const fs::path& name)> run;
    } steps[] = {
        {"write", [](const fs::path&,
                     const fs::path& name) { return platform::write_file(name, "new", true); }},
        {"write atomically",
         [](const fs::path&, const fs::path& name) {
             return platform::write_file_atomically(name, "new", false);
         }},
        {"copy",
         [](const fs::path& dir, const fs::path& name) {
             return platform::copy_file_over(dir / "source", name);
         }},
        {"link", [](const fs::path& dir,
                    const fs::path& name) { return platform::link_or_copy(dir / "source", name); }},
    };
    const auto plant_at = [](Plant plant, const fs::path& dir, const fs::path& name) {
        std::error_code ec;
        switch (plant) {
        case Plant::hard_link:
            fs::create_hard_link(dir / "elsewhere" / "secret", name, ec);
            break;
        case Plant::symlink:
            fs::create_symlink(dir / "elsewhere" / "secret", name, ec);
            break;
        case Plant::dangling_symlink:
            fs::create_symlink(dir / "elsewhere" / "made", name, ec);
            break;
        case Plant::folder_symlink:
            fs::create_directory_symlink(dir / "elsewhere" / "folder", name, ec);
            break;
        }
        return !ec;
    };
    for (const auto& step : steps) {
        for (const Plant plant :
             {Plant::hard_link, Plant::symlink, Plant::dangling_symlink, Plant::folder_symlink}) {
            SCOPED_TRACE(std::string(step.step) + " over plant " +
                         std::to_string(static_cast<int>(plant)));
            ScratchDir dir;
            fs::create_directories(dir / "elsewhere" / "folder");
            const fs::path target = dir / "elsewhere" / "secret";
            write_bytes(target, "not the program's");
            write_bytes(dir / "source", "new");
            const fs::path name = dir / "name";
            // For the atomic write the plant sits at the temporary name as well.
            if (!plant_at(plant, dir.path(), name) ||
                !plant_at(plant, dir.path(), dir / "name.tmp")) {
                ASSERT_NE(plant, Plant::hard_link);
                continue; // no symbolic links for this user here
            }

            ASSERT_TRUE(step.run(dir.path(), name));
            EXPECT_EQ(read_bytes(target), "not the program's");
            EXPECT_FALSE(fs::exists(dir / "elsewhere" / "made"));
            EXPECT_TRUE(fs::is_empty(dir / "elsewhere" / "folder"));
            EXPECT_EQ(fs::symlink_status(name).type(), fs::file_type::regular);
            EXPECT_FALSE(fs::equivalent(name, target));
            EXPECT_EQ(read_bytes(name), "new");
        }
    }
}

// A whole save with the temporary names planted: only the notes and their backup change.
TEST(DurableFile, ASaveOverPlantedNamesWritesOnlyTheNotes) {
    ScratchDir dir;
    const fs::path elsewhere = dir / "elsewhere.txt";
    write_bytes(elsewhere, "not the program's");
    const NotePaths paths = NotePaths::in(dir.path());
    NoteList notes;
    notes.push_back(Json::parse(R"({"id": 1, "text": "first"})"));
    ASSERT_TRUE(persist_notes(notes, paths, false));
    const std::string first = to_stored_text(notes);
    fs::create_hard_link(elsewhere, paths.tmp);
    fs::create_hard_link(elsewhere, paths.backup_tmp);

    notes.front()["text"] = "第二";
    ASSERT_TRUE(persist_notes(notes, paths, true));
    EXPECT_EQ(read_bytes(elsewhere), "not the program's");
    EXPECT_EQ(read_bytes(paths.notes), to_stored_text(notes));
    EXPECT_EQ(read_bytes(paths.backup), first);
    EXPECT_FALSE(fs::exists(paths.tmp));
    EXPECT_FALSE(fs::exists(paths.backup_tmp));
}

// The bytes of the notes are the same on every system, on the way to disk as well: CR LF
// is not doubled, nothing is appended.
TEST(DurableFile, FirstStartNotesHaveTheSameBytesEverywhere) {
    const fs::path fixture = test_data("first_start_notes.json");
    ASSERT_TRUE(fs::exists(fixture)) << "fixture not found; is PINDREL_TEST_DATA set?";
    const std::string expected = read_bytes(fixture);
    const std::string text = to_stored_text(Json::array({first_start_record()}));
    EXPECT_EQ(text, expected);
    ScratchDir dir;
    ASSERT_TRUE(platform::write_file_atomically(dir / "notes.json", text, false));
    EXPECT_EQ(read_bytes(dir / "notes.json"), expected);
}

TEST(DurableFile, FolderAndFileNamesBeyondASCIIReachTheDiskIntact) {
    ScratchDir dir;
    const fs::path folder_name(u8"数据 文件夹 🗒");
    const fs::path file_name(u8"便签.json");
    fs::create_directories(dir.path() / folder_name);
    const fs::path target = dir.path() / folder_name / file_name;
    const std::string text = "{\r\n  \"text\": \"中文 🍵\"\r\n}";
    ASSERT_TRUE(platform::write_file(target, "old", false));
    ASSERT_TRUE(platform::write_file_atomically(target, text, true));
    ASSERT_TRUE(platform::copy_file_over(target, dir.path() / folder_name / u8"便签.backup.json"));
    EXPECT_EQ(names_in(dir.path()), std::set<fs::path>{folder_name});
    EXPECT_EQ(names_in(dir.path() / folder_name),
              (std::set<fs::path>{file_name, fs::path(u8"便签.backup.json")}));
    EXPECT_EQ(read_bytes(target), text);
}

TEST(DurableFile, NewFileIsNeverWrittenOverAnythingWithItsName) {
    ScratchDir dir;
    for (const bool flush : {false, true}) {
        SCOPED_TRACE(flush ? "flushed" : "plain");
        const fs::path file = dir / (flush ? "flushed" : "plain");
        EXPECT_EQ(platform::write_new_file(file, "kept\r\n\0"s, flush), platform::NewFile::written);
        EXPECT_EQ(read_bytes(file), "kept\r\n\0"s);
        EXPECT_EQ(platform::write_new_file(file, "other", flush), platform::NewFile::exists);
        EXPECT_EQ(read_bytes(file), "kept\r\n\0"s);
    }
    fs::create_directory(dir / "folder");
    EXPECT_EQ(platform::write_new_file(dir / "folder", "x", true), platform::NewFile::exists);
    EXPECT_TRUE(fs::is_empty(dir / "folder"));
    EXPECT_EQ(platform::write_new_file(dir / "missing" / "f", "x", true),
              platform::NewFile::failed);
}

} // namespace
