#include "core/os/file_stamp.h"

#include <windows.h>

namespace pindrel::platform {

namespace {

// 100-nanosecond steps since 1601 to nanoseconds since 1970.
std::int64_t ns_of(std::uint64_t filetime) {
    constexpr std::uint64_t FROM_1601_TO_1970 = 116444736000000000ULL;
    return (static_cast<std::int64_t>(filetime) - static_cast<std::int64_t>(FROM_1601_TO_1970)) *
           100;
}

std::uint64_t value_of(const FILETIME& t) {
    return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

} // namespace

FileStamp stamp_file(const std::filesystem::path& path) {
    FileStamp stamp;
    // Opened for its attributes only, shared every way: a writer or a rename elsewhere
    // never waits for it. A folder does not open without backup semantics.
    const HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        return stamp;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    FILE_BASIC_INFO basic{};
    if (GetFileInformationByHandle(h, &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        stamp.exists = true;
        stamp.volume = info.dwVolumeSerialNumber;
        stamp.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
        stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        stamp.modified = ns_of(value_of(info.ftLastWriteTime));
        if (GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) {
            stamp.changed = ns_of(static_cast<std::uint64_t>(basic.ChangeTime.QuadPart));
        }
    }
    CloseHandle(h);
    return stamp;
}

std::int64_t stamp_clock() {
    // The system time as of the last clock tick, which file times are taken from.
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return ns_of(value_of(now));
}

} // namespace pindrel::platform
