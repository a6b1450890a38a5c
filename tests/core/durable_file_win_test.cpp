// The file steps of a save where only Windows has them: names opened by a literal wide
// string, and symbolic links, which a user may make only with the system's leave.
#include "core/os/durable_file.h"
#include "scratch_dir.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

using namespace pindrel;
using namespace pindrel::platform;
using pindrel::testing::ScratchDir;

namespace {

namespace fs = std::filesystem;

// Raw bytes through the wide API, so neither a code page nor text mode can touch them.
std::optional<std::string> read_wide(const std::wstring& path) {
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

} // namespace

TEST(DurableFileWin, ChineseNamesOpenByTheirLiteralWideName) {
    ScratchDir dir;
    const fs::path folder = dir.path() / L"数据 文件夹 🗒";
    fs::create_directories(folder);
    const std::string text = "{\r\n  \"text\": \"中文 🍵\"\r\n}";
    ASSERT_TRUE(write_file_atomically(folder / L"便签.json", text, true));
    // Independent of how the path object was built.
    wchar_t base[MAX_PATH + 1] = {};
    wcsncpy(base, dir.path().c_str(), MAX_PATH);
    EXPECT_EQ(read_wide(std::wstring(base) + L"\\数据 文件夹 🗒\\便签.json"), text);
}

TEST(DurableFileWin, WriteReplacesAPlantedSymbolicLink) {
    ScratchDir dir;
    const fs::path elsewhere = dir / "elsewhere.txt";
    ASSERT_TRUE(write_file(elsewhere, "not the program's", false));
    const fs::path link = dir / "config.json.tmp";
    if (CreateSymbolicLinkW(link.c_str(), elsewhere.c_str(), 0) == 0) {
        GTEST_SKIP() << "no symbolic links for this user";
    }
    ASSERT_TRUE(write_file(link, "settings", false));
    EXPECT_EQ(read_wide(elsewhere.wstring()), "not the program's");
    EXPECT_EQ(GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    EXPECT_EQ(read_wide(link.wstring()), "settings");
}
