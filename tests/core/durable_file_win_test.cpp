#include "core/os/durable_file.h"
#include "core/store/json.h"
#include "core/store/notes_store.h"
#include "core/store/stored_text.h"
#include "test_data.h"
#include "win_child.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

using namespace pindrel;
using namespace pindrel::platform;
using pindrel::test::TempDir;
using pindrel::testing::test_data;

namespace {

namespace fs = std::filesystem;

// Raw bytes through the wide API, so neither a code page nor text mode can touch them.
std::optional<std::string> read_bytes(const fs::path& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string data;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        data.append(buffer, got);
    }
    CloseHandle(h);
    return data;
}

std::set<std::wstring> names_in(const fs::path& dir) {
    std::set<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().wstring());
    }
    return names;
}

} // namespace

TEST(DurableFileWin, WriteCreatesOrEmptiesTheFile) {
    TempDir dir;
    const fs::path file = dir.path / L"notes.json.tmp";
    for (bool flush : {false, true}) {
        ASSERT_TRUE(write_file(file, "a much longer first content\r\n", flush));
        ASSERT_TRUE(write_file(file, "short", flush));
        EXPECT_EQ(read_bytes(file), "short");
    }
    ASSERT_TRUE(write_file(file, "", true));
    EXPECT_EQ(read_bytes(file), "");
    EXPECT_FALSE(write_file(dir.path / L"no such folder" / L"x.json", "x", false));
}

TEST(DurableFileWin, ReplaceWorksOverAnExistingTarget) {
    TempDir dir;
    const fs::path tmp = dir.path / L"notes.json.tmp";
    const fs::path target = dir.path / L"notes.json";
    // First save: no target yet. Second save: the target exists, where a plain rename fails.
    for (const char* text : {"first", "second"}) {
        ASSERT_TRUE(write_file(tmp, text, false));
        ASSERT_TRUE(replace_file(tmp, target)) << text;
        EXPECT_EQ(read_bytes(target), text);
        EXPECT_FALSE(fs::exists(tmp));
    }
    // Nothing to move: a failure, and the target is untouched.
    EXPECT_FALSE(replace_file(tmp, target));
    EXPECT_EQ(read_bytes(target), "second");
}

TEST(DurableFileWin, CopyOverwritesAnExistingBackup) {
    TempDir dir;
    const fs::path notes = dir.path / L"notes.json";
    const fs::path backup = dir.path / L"notes.backup.json";
    // The second copy is the one the standard library of this toolchain refuses.
    for (const char* text : {"first notes", "second"}) {
        ASSERT_TRUE(write_file(notes, text, false));
        ASSERT_TRUE(copy_file_over(notes, backup)) << text;
        EXPECT_EQ(read_bytes(backup), text);
    }
    EXPECT_FALSE(copy_file_over(dir.path / L"absent.json", backup));
    EXPECT_EQ(read_bytes(backup), "second");
}

TEST(DurableFileWin, LinkReplacesAStaleFileAndOutlivesTheNextSave) {
    TempDir dir;
    const fs::path notes = dir.path / L"notes.json";
    const fs::path next = dir.path / L"notes.backup.json.tmp";
    ASSERT_TRUE(write_file(notes, "saved", false));
    ASSERT_TRUE(write_file(next, "left over", false));
    ASSERT_TRUE(link_or_copy(notes, next));
    EXPECT_EQ(read_bytes(next), "saved");
    // The next save replaces notes.json; the second name keeps what was saved before.
    const fs::path tmp = dir.path / L"notes.json.tmp";
    ASSERT_TRUE(write_file(tmp, "newer", false));
    ASSERT_TRUE(replace_file(tmp, notes));
    EXPECT_EQ(read_bytes(next), "saved");
    EXPECT_EQ(read_bytes(notes), "newer");
    EXPECT_FALSE(link_or_copy(dir.path / L"absent.json", dir.path / L"other.json"));
    EXPECT_FALSE(link_or_copy(dir.path, dir.path / L"other.json"));
}

TEST(DurableFileWin, ChineseFolderAndFileNamesReachTheDiskIntact) {
    TempDir dir;
    const fs::path folder = dir.path / L"数据 文件夹 🗒";
    fs::create_directories(folder);
    const fs::path tmp = folder / L"便签.json.tmp";
    const fs::path target = folder / L"便签.json";
    const std::string text = "{\r\n  \"text\": \"中文 🍵\"\r\n}";
    ASSERT_TRUE(write_file(tmp, text, true));
    ASSERT_TRUE(write_file(target, "old", false));
    ASSERT_TRUE(replace_file(tmp, target));
    EXPECT_EQ(names_in(dir.path), std::set<std::wstring>{L"数据 文件夹 🗒"});
    EXPECT_EQ(names_in(folder), std::set<std::wstring>{L"便签.json"});
    // Opened by a literal wide name, independent of how the path object was built.
    wchar_t base[MAX_PATH + 1] = {};
    wcsncpy(base, dir.path.c_str(), MAX_PATH);
    EXPECT_EQ(read_bytes(std::wstring(base) + L"\\数据 文件夹 🗒\\便签.json"), text);
}

TEST(DurableFileWin, FirstStartNotesHaveTheSameBytesAsOnLinux) {
    const auto expected = read_bytes(test_data("first_start_notes.json"));
    ASSERT_TRUE(expected) << "fixture not found; is PINDREL_TEST_DATA set?";
    Json record = Json::object();
    record["id"] = 1;
    record["text"] = "";
    record["todos"] = Json::array();
    record["mode"] = "note";
    record["style"] = "skeuo";
    record["color"] = "yellow";
    record["pinned"] = true;
    record["x"] = 170;
    record["y"] = 156;
    record["w"] = 340;
    record["h"] = 380;
    const std::string text = to_stored_text(Json::array({record}));
    EXPECT_EQ(text, *expected);
    // And unchanged on the way to disk: CR LF is not doubled, nothing is appended.
    TempDir dir;
    const fs::path tmp = dir.path / L"notes.json.tmp";
    const fs::path target = dir.path / L"notes.json";
    ASSERT_TRUE(write_file(tmp, text, false));
    ASSERT_TRUE(replace_file(tmp, target));
    EXPECT_EQ(read_bytes(target), *expected);
}

namespace {

// A file outside the data folder that a second name planted in it leads to.
struct PlantedName {
    fs::path elsewhere;
    explicit PlantedName(const fs::path& dir) : elsewhere(dir / L"elsewhere.txt") {
        EXPECT_TRUE(write_file(elsewhere, "not the program's", false));
    }
    // A hard link: every program may make one to a file it can read, and opening the
    // name to overwrite it would write into the other file.
    bool plant_at(const fs::path& name) const {
        return CreateHardLinkW(name.c_str(), elsewhere.c_str(), nullptr) != 0;
    }
    // A symbolic link, where the system lets this process make one.
    bool plant_symlink_at(const fs::path& name) const {
        return CreateSymbolicLinkW(name.c_str(), elsewhere.c_str(), 0) != 0;
    }
};

} // namespace

TEST(DurableFileWin, TheTemporaryFileIsCreatedAnewOverAPlantedName) {
    TempDir dir;
    const PlantedName planted(dir.path);
    const fs::path tmp = dir.path / L"notes.json.tmp";
    ASSERT_TRUE(planted.plant_at(tmp));
    ASSERT_TRUE(write_file(tmp, "notes", true));
    EXPECT_EQ(read_bytes(planted.elsewhere), "not the program's");
    EXPECT_EQ(read_bytes(tmp), "notes");

    // The copy that stands in for a hard link clears the name the same way.
    const fs::path backup = dir.path / L"notes.backup.json.tmp";
    ASSERT_TRUE(planted.plant_at(backup));
    ASSERT_TRUE(copy_file_over(tmp, backup));
    EXPECT_EQ(read_bytes(planted.elsewhere), "not the program's");
    EXPECT_EQ(read_bytes(backup), "notes");

    const fs::path link = dir.path / L"config.json.tmp";
    if (planted.plant_symlink_at(link)) {
        ASSERT_TRUE(write_file(link, "settings", false));
        EXPECT_EQ(read_bytes(planted.elsewhere), "not the program's");
        EXPECT_EQ(GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
        EXPECT_EQ(read_bytes(link), "settings");
    }
}

TEST(DurableFileWin, ASaveOverPlantedNamesWritesOnlyTheNotes) {
    TempDir dir;
    const PlantedName planted(dir.path);
    const NotePaths paths = NotePaths::in(dir.path);
    NoteList notes;
    notes.push_back(Json::parse(R"({"id": 1, "text": "first"})"));
    ASSERT_TRUE(persist_notes(notes, paths, false));
    const std::string first = to_stored_text(notes);
    ASSERT_TRUE(planted.plant_at(paths.tmp));
    ASSERT_TRUE(planted.plant_at(paths.backup_tmp));

    notes.front()["text"] = "第二";
    ASSERT_TRUE(persist_notes(notes, paths, true));
    EXPECT_EQ(read_bytes(planted.elsewhere), "not the program's");
    EXPECT_EQ(read_bytes(paths.notes), to_stored_text(notes));
    EXPECT_EQ(read_bytes(paths.backup), first);
    EXPECT_FALSE(fs::exists(paths.tmp));
    EXPECT_FALSE(fs::exists(paths.backup_tmp));
}

TEST(DurableFileWin, NewFileIsNeverWrittenOverAPlantedOne) {
    TempDir dir;
    const fs::path file = dir.path / L"notes.unreadable-20261221-043100.json";
    for (bool flush : {false, true}) {
        fs::remove(file);
        EXPECT_EQ(write_new_file(file, "kept\r\n", flush), NewFile::written);
        EXPECT_EQ(read_bytes(file), "kept\r\n");
        EXPECT_EQ(write_new_file(file, "other", flush), NewFile::exists);
        EXPECT_EQ(read_bytes(file), "kept\r\n");
    }
    EXPECT_EQ(write_new_file(dir.path, "x", true), NewFile::exists);
    EXPECT_EQ(write_new_file(dir.path / L"no such folder" / L"x.json", "x", true), NewFile::failed);
}
