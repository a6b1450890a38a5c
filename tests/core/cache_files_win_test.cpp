// Where cards are kept between starts on Windows, and the user's own font folder there.
#include "core/os/cache_folder.h"
#include "user_fonts.h"

#include <windows.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace pindrel;

namespace fs = std::filesystem;

namespace {

// LOCALAPPDATA set (or cleared) for one scope, as the program reads it: the wide value.
class ScopedLocalAppData {
public:
    explicit ScopedLocalAppData(const wchar_t* value) {
        if (const wchar_t* old = _wgetenv(L"LOCALAPPDATA"))
            _old = old;
        _wputenv_s(L"LOCALAPPDATA", value ? value : L"");
    }
    ~ScopedLocalAppData() { _wputenv_s(L"LOCALAPPDATA", _old ? _old->c_str() : L""); }
    ScopedLocalAppData(const ScopedLocalAppData&) = delete;
    ScopedLocalAppData& operator=(const ScopedLocalAppData&) = delete;

private:
    std::optional<std::wstring> _old;
};

} // namespace

namespace pindrel::testing {

struct UserFonts::Environment {
    ScopedLocalAppData local;
};

UserFonts::UserFonts(const fs::path& home)
    : _environment(new Environment{ScopedLocalAppData(home.c_str())}),
      _folder(home / "Microsoft" / "Windows" / "Fonts") {
    fs::create_directories(_folder);
}

UserFonts::~UserFonts() = default;

// The standard library cannot set a folder's time here: a folder opens for its
// attributes with backup semantics alone.
void UserFonts::settle() const {
    const HANDLE h = CreateFileW(_folder.c_str(), FILE_WRITE_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t{};
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    t.QuadPart -= 36'000'000'000ULL; // 100-nanosecond steps
    const FILETIME then{t.LowPart, t.HighPart};
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &then));
    CloseHandle(h);
}

} // namespace pindrel::testing

TEST(CacheFolder, InTheLocalProfile) {
    {
        const ScopedLocalAppData local(L"C:\\Users\\\u00e9l\u00e8ve\\AppData\\Local");
        EXPECT_EQ(platform::cache_folder(),
                  fs::path(L"C:\\Users\\\u00e9l\u00e8ve\\AppData\\Local\\Pindrel\\cache"));
    }
    const ScopedLocalAppData none(nullptr);
    EXPECT_FALSE(platform::cache_folder().has_value());
}
