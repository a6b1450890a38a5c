#include "platform/durable_file.h"

#include <windows.h>

#include <algorithm>

namespace pindrel::platform {

namespace {

struct FileHandle {
    HANDLE handle;
    explicit FileHandle(HANDLE h) : handle(h) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
    // Closing can report a failed deferred write; the caller wants to know.
    bool close() {
        const bool ok = CloseHandle(handle) != 0;
        handle = INVALID_HANDLE_VALUE;
        return ok;
    }
};

} // namespace

// The path's native form is already UTF-16, so non-ASCII folder names reach the wide
// calls intact; the narrow (code page) calls would mangle them.
bool write_file(const std::filesystem::path& path, std::string_view data, bool flush) {
    FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    while (!data.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.handle, data.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        data.remove_prefix(written);
    }
    if (flush && !FlushFileBuffers(file.handle)) {
        return false;
    }
    return file.close();
}

// A plain rename refuses an existing target on Windows; this one replaces it.
bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool copy_file_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    return CopyFileW(from.c_str(), to.c_str(), FALSE) != 0;
}

bool link_or_copy(const std::filesystem::path& from, const std::filesystem::path& to) {
    const DWORD attrs = GetFileAttributesW(from.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    if (CreateHardLinkW(to.c_str(), from.c_str(), nullptr) != 0) {
        return true;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS && DeleteFileW(to.c_str()) != 0 &&
        CreateHardLinkW(to.c_str(), from.c_str(), nullptr) != 0) {
        return true;
    }
    // FAT and exFAT drives have no hard links.
    return copy_file_over(from, to);
}

} // namespace pindrel::platform
