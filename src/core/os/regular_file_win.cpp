#include "core/os/regular_file.h"

#include <windows.h>

#include <algorithm>

namespace pindrel::platform {

namespace {

struct Handle {
    HANDLE handle;
    ~Handle() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
};

} // namespace

std::optional<std::string> read_regular_file(const std::filesystem::path& path,
                                             std::uint64_t max_bytes) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link or junction itself, which the attribute
    // check below then refuses; without FILE_FLAG_BACKUP_SEMANTICS a folder does not open.
    Handle file{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr)};
    if (file.handle == INVALID_HANDLE_VALUE || GetFileType(file.handle) != FILE_TYPE_DISK) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file.handle, &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        return std::nullopt;
    }
    const std::uint64_t size = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (size > max_bytes) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - got, 1u << 30));
        DWORD n = 0;
        if (!ReadFile(file.handle, bytes.data() + got, chunk, &n, nullptr) || n == 0) {
            return std::nullopt;
        }
        got += n;
    }
    char more;
    DWORD n = 0;
    if (!ReadFile(file.handle, &more, 1, &n, nullptr) || n != 0) {
        return std::nullopt; // grew while read: not the file its size described
    }
    return bytes;
}

} // namespace pindrel::platform
