/*
 * Checks the registry value that starts the program at logon on Windows: its exact stored form,
 * and what turning it on and off does to the key around it. The fixture gives each test a key of
 * its own, which SetUp creates and TearDown deletes with all below it, so the user's real Run key
 * is left alone. Tests switch the value with register_autostart_at and read it back raw, since a
 * wrong type or byte count would not show in the text. One test lets a copy of the binary register
 * itself, and the last drives Config while HKEY_CURRENT_USER is mapped to an empty key.
 */
#include "core/os/autostart.h"
#include "core/os/autostart_win.h"
#include "core/os/durable_file.h"
#include "core/os/wide_text_win.h"
#include "core/store/config.h"
#include "win_child.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

using namespace pindrel::platform;
using namespace pindrel::test;

namespace {

// A value as stored: its type, its raw byte count and its text.
struct RegValue {
    DWORD type = 0;
    DWORD bytes = 0;
    // Keeps the stored NUL, so it is one longer than the string it holds; comparisons go through
    // c_str() to leave that out.
    std::wstring text;
};

// A key of its own under HKCU standing in for the Run key; removed with the fixture.
class AutostartWin : public testing::Test {
protected:
    // The process id keeps test runs side by side apart. Must stay declared before run_key, whose
    // initialiser reads it.
    std::wstring root = L"Software\\PindrelTest_" + std::to_wstring(GetCurrentProcessId());
    std::wstring run_key = root + L"\\Run";

    void SetUp() override {
        HKEY key = nullptr;
        // Creates the missing parent as well, so root and Run both exist afterwards.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, run_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, root.c_str()); }

    // Gives nothing both when the key is absent and when only the value is. The first query
    // fetches type and size, the second the data.
    std::optional<RegValue> read(const std::wstring& subkey, const wchar_t* name) const {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, KEY_QUERY_VALUE, &key) !=
            ERROR_SUCCESS) {
            return std::nullopt;
        }
        RegValue value;
        LSTATUS rc = RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &value.bytes);
        if (rc == ERROR_SUCCESS) {
            // One character more than the size asks for, so an odd byte count still fits. L"ab"
            // stored with its NUL is 6 bytes: 4 characters are allocated and the resize below
            // leaves 3.
            std::wstring raw(value.bytes / sizeof(wchar_t) + 1, L'\0');
            DWORD bytes = value.bytes;
            rc = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(raw.data()),
                                  &bytes);
            raw.resize(bytes / sizeof(wchar_t));
            value.text = raw;
        }
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS) {
            return std::nullopt;
        }
        return value;
    }

    void write_raw(const wchar_t* name, const std::wstring& data) const {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, run_key.c_str(), 0, KEY_SET_VALUE, &key),
                  ERROR_SUCCESS);
        // The size of a REG_SZ value counts its terminating NUL, hence the + 1.
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

    // The stored data must be exactly `"<exe>"` with one NUL, and split into one argument.
    static void expect_quoted_command(const RegValue& value, const std::wstring& exe) {
        EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
        const std::wstring quoted = L"\"" + exe + L"\"";
        // For C:\a.exe, 8 characters, the quoted text has 10 and the value 22 bytes. Together with
        // the two text checks below this proves there is exactly one NUL, at the end.
        EXPECT_EQ(value.bytes, (quoted.size() + 1) * sizeof(wchar_t));
        ASSERT_FALSE(value.text.empty());
        EXPECT_EQ(value.text.back(), L'\0');
        EXPECT_EQ(value.text.c_str(), quoted);
        // Loaded here rather than imported: shell32 drags shcore into every process, and
        // the DPI test needs a child in which shcore is not loaded yet.
        using ToArgv = LPWSTR*(WINAPI*)(LPCWSTR, int*);
        auto to_argv = reinterpret_cast<ToArgv>(reinterpret_cast<void (*)()>(
            GetProcAddress(LoadLibraryW(L"shell32.dll"), "CommandLineToArgvW")));
        ASSERT_NE(to_argv, nullptr);
        int argc = 0;
        LPWSTR* argv = to_argv(value.text.c_str(), &argc);
        ASSERT_NE(argv, nullptr);
        // Without the quotes a path with spaces would split into several arguments here.
        EXPECT_EQ(argc, 1);
        if (argc >= 1) {
            EXPECT_EQ(std::wstring(argv[0]), exe);
        }
        // The array and its strings are one block, so argv[0] must be copied out before this.
        LocalFree(argv);
    }
};

} // namespace

TEST_F(AutostartWin, CommandIsTheRunningExecutableInQuotes) {
    const std::wstring exe = self_path();
    EXPECT_EQ(exe_path_for_autostart(), "\"" + narrow(exe) + "\"");
    EXPECT_EQ(executable_path(), narrow(exe));
}

TEST_F(AutostartWin, OnWritesTheQuotedPathAsAStringValue) {
    ASSERT_TRUE(register_autostart_at(run_key, L"Pindrel", true));
    const auto value = read(run_key, L"Pindrel");
    ASSERT_TRUE(value);
    expect_quoted_command(*value, self_path());
}

TEST_F(AutostartWin, OffWhileAbsentIsNoFailure) {
    write_raw(L"Other", L"\"C:\\other.exe\"");
    EXPECT_TRUE(register_autostart_at(run_key, L"Pindrel", false));
    EXPECT_FALSE(read(run_key, L"Pindrel"));
    // Another program's value and the key itself stay.
    const auto other = read(run_key, L"Other");
    ASSERT_TRUE(other);
    EXPECT_EQ(other->text.c_str(), std::wstring(L"\"C:\\other.exe\""));
}

TEST_F(AutostartWin, OnOffOnWritesTheCurrentPathAnew) {
    // A value left from an executable that has since moved.
    write_raw(L"Pindrel", L"\"C:\\old place\\pindrel.exe\"");
    ASSERT_TRUE(register_autostart_at(run_key, L"Pindrel", true));
    expect_quoted_command(read(run_key, L"Pindrel").value(), self_path());
    ASSERT_TRUE(register_autostart_at(run_key, L"Pindrel", false));
    EXPECT_FALSE(read(run_key, L"Pindrel"));
    ASSERT_TRUE(register_autostart_at(run_key, L"Pindrel", true));
    expect_quoted_command(read(run_key, L"Pindrel").value(), self_path());
}

TEST_F(AutostartWin, PathWithSpacesAndChineseStaysOneCommand) {
    // The same binary, copied where its path needs the quotes and the UTF-16 conversion.
    TempDir dir(L"pindrel autostart");
    const std::filesystem::path folder = dir.path / L"程序 文件夹";
    std::filesystem::create_directories(folder);
    const std::filesystem::path exe = folder / L"pindrel copy.exe";
    std::filesystem::copy_file(std::filesystem::path(self_path()), exe);
    // register_autostart_at takes no path and stores that of the calling process, so the copy
    // itself has to make the call.
    ASSERT_EQ(run_child(exe.wstring(), L"autostart-on", run_key), CHILD_DONE);
    const auto value = read(run_key, L"Pindrel");
    ASSERT_TRUE(value);
    wchar_t full[32768] = {};
    // The temporary folder may be spelled with short 8.3 names, while the stored path is expected
    // in its long form.
    ASSERT_GT(GetLongPathNameW(exe.c_str(), full, 32768), 0u);
    expect_quoted_command(*value, full);
}

// Without the key nothing can be registered: on fails, off has nothing to remove and
// succeeds; neither creates the key.
TEST_F(AutostartWin, MissingKeyCreatesNothingAndOffSucceeds) {
    const std::wstring missing = root + L"\\Absent\\Run";
    EXPECT_FALSE(register_autostart_at(missing, L"Pindrel", true));
    EXPECT_TRUE(register_autostart_at(missing, L"Pindrel", false));
    HKEY key = nullptr;
    // Looks for the parent, so a path created only halfway is caught too.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (root + L"\\Absent").c_str(), 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    if (key != nullptr) {
        RegCloseKey(key);
    }
}

namespace {

// HKEY_CURRENT_USER of this process mapped onto an empty key for one scope: a user whose
// registry has no Run key at all.
class UserWithoutRunKey {
public:
    // The key is created while HKEY_CURRENT_USER still means the real one; only then is the
    // mapping switched. If either step fails, overridden stays false and the test stops on it.
    explicit UserWithoutRunKey(const std::wstring& subkey) {
        RegCreateKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &_key, nullptr);
        overridden = _key != nullptr && RegOverridePredefKey(HKEY_CURRENT_USER, _key) == 0;
    }
    ~UserWithoutRunKey() {
        if (overridden) {
            // Null restores the default mapping, which has to happen before the key it pointed to
            // is closed.
            RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        }
        if (_key != nullptr) {
            RegCloseKey(_key);
        }
    }
    // A copy would undo the mapping early and close the handle twice.
    UserWithoutRunKey(const UserWithoutRunKey&) = delete;
    UserWithoutRunKey& operator=(const UserWithoutRunKey&) = delete;

    bool overridden = false;

private:
    HKEY _key = nullptr;
};

constexpr const wchar_t* RUN_PATH = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

} // namespace

TEST_F(AutostartWin, SettingsTurnOffWithoutARunKeyButOnlyOnWhenRegistered) {
    TempDir dir;
    const std::filesystem::path file = dir.path / L"config.json";
    ASSERT_TRUE(write_file(file, R"({"autostart": true})", false));
    // Declared after dir and local to the test, so the mapping is gone before TearDown, which must
    // reach the real HKEY_CURRENT_USER to delete root and EmptyUser below it.
    const UserWithoutRunKey user(root + L"\\EmptyUser");
    ASSERT_TRUE(user.overridden);
    HKEY run = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, RUN_PATH, 0, KEY_QUERY_VALUE, &run),
              ERROR_FILE_NOT_FOUND);

    pindrel::Config config(file);
    ASSERT_TRUE(config.autostart);
    config.set_autostart(false);
    EXPECT_FALSE(config.autostart);
    // A second Config reads the file afresh, which shows the choice was saved and not just held in
    // memory.
    EXPECT_FALSE(pindrel::Config(file).autostart);
    // With no Run key the registration fails, so the setting has to stay off, both in memory and
    // in the file.
    config.set_autostart(true);
    EXPECT_FALSE(config.autostart);
    EXPECT_FALSE(pindrel::Config(file).autostart);
    // The refused attempt must not have created the key either.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, RUN_PATH, 0, KEY_QUERY_VALUE, &run),
              ERROR_FILE_NOT_FOUND);
}
