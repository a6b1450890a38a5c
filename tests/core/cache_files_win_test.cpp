// Where cards are kept between starts on Windows, and the mark of the installed fonts
// they were drawn with.
#include "core/os/cache_folder.h"
#include "core/os/font_stamp.h"
#include "scratch_dir.h"

#include <windows.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

using namespace pindrel;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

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

// The standard library cannot set a folder's time here: a folder opens for its
// attributes with backup semantics alone.
void set_back_an_hour(const fs::path& folder) {
    const HANDLE h = CreateFileW(folder.c_str(), FILE_WRITE_ATTRIBUTES,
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

} // namespace

TEST(CacheFolder, InTheLocalProfile) {
    {
        const ScopedLocalAppData local(L"C:\\Users\\\u00e9l\u00e8ve\\AppData\\Local");
        EXPECT_EQ(platform::cache_folder(),
                  fs::path(L"C:\\Users\\\u00e9l\u00e8ve\\AppData\\Local\\Pindrel\\cache"));
    }
    const ScopedLocalAppData none(nullptr);
    EXPECT_FALSE(platform::cache_folder().has_value());
}

// A font installed for the user alone lands in the local profile's font folder.
TEST(FontStamp, ChangesWhenTheUsersFontsChange) {
    ScratchDir dir;
    const ScopedLocalAppData local(dir.path().c_str());
    const fs::path fonts = dir / "Microsoft" / "Windows" / "Fonts";
    fs::create_directories(fonts);
    set_back_an_hour(fonts);
    const std::string before = platform::font_stamp();
    EXPECT_FALSE(before.empty());
    EXPECT_TRUE(platform::font_stamp_holds(before));

    write_bytes(fonts / "a.ttf", "font");
    EXPECT_FALSE(platform::font_stamp_holds(before));
    EXPECT_TRUE(platform::font_stamp_holds(platform::font_stamp()));
    EXPECT_FALSE(platform::font_stamp_holds(""));
}
