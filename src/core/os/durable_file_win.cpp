#include "core/os/durable_file.h"

#include <windows.h>

#include <algorithm>
#include <string>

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

// Removes whatever sits at `path`: a file, or a second name of one (the other names keep
// it), or a link (the link alone, never its target). A real folder stays.
void remove_name(const std::filesystem::path& path) {
    if (DeleteFileW(path.c_str()) != 0) {
        return;
    }
    const DWORD attrs = GetFileAttributesW(path.c_str());
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        (attrs & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        RemoveDirectoryW(path.c_str()); // a junction or folder link, not the folder it names
    }
}

// Writes all of `data` to the new file, forced to disk when `flush`, and closes it.
bool fill_and_close(FileHandle& file, std::string_view data, bool flush) {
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

} // namespace

// The path's native form is already UTF-16, so non-ASCII folder names reach the wide
// calls intact; the narrow (code page) calls would mangle them.
// CREATE_NEW after the name is cleared: anything planted in between makes it fail, and a
// reparse point is never followed to wherever it leads. Access lists are the folder's.
bool write_file(const std::filesystem::path& path, std::string_view data, bool flush, FileAccess) {
    remove_name(path);
    FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (file.handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    if (!fill_and_close(file, data, flush)) {
        file.close();
        DeleteFileW(path.c_str()); // the name is ours: CREATE_NEW made it above
        return false;
    }
    return true;
}

// A plain rename refuses an existing target on Windows; this one replaces it.
bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    return MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

// Copying over an existing name would write through a link planted there; the name is
// cleared first (once the source is known to be a file) and the copy refuses to overwrite.
bool copy_file_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    const DWORD attrs = GetFileAttributesW(from.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    remove_name(to);
    return CopyFileW(from.c_str(), to.c_str(), TRUE) != 0;
}

bool link_or_copy(const std::filesystem::path& from, const std::filesystem::path& to) {
    const DWORD attrs = GetFileAttributesW(from.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return false;
    }
    if (CreateHardLinkW(to.c_str(), from.c_str(), nullptr) != 0) {
        return true;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        remove_name(to);
        if (CreateHardLinkW(to.c_str(), from.c_str(), nullptr) != 0) {
            return true;
        }
    }
    // FAT and exFAT drives have no hard links.
    return copy_file_over(from, to);
}

NewFile write_new_file(const std::filesystem::path& path, std::string_view data, bool flush) {
    // CREATE_NEW fails on any name that exists, a reparse point included.
    FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (file.handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? NewFile::exists
                                                                           : NewFile::failed;
    }
    if (!fill_and_close(file, data, flush)) {
        file.close();
        DeleteFileW(path.c_str());
        return NewFile::failed;
    }
    return NewFile::written;
}

// The system follows the whole chain (symbolic links, junctions in the folders on the way)
// when it opens the file; the handle then tells where it ended.
std::filesystem::path followed_link(const std::filesystem::path& path) {
    const DWORD attrs = GetFileAttributesW(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        return path; // no file yet, or a plain one
    }
    FileHandle file(CreateFileW(path.c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (file.handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::wstring name(MAX_PATH, L'\0');
    DWORD len = GetFinalPathNameByHandleW(file.handle, name.data(), DWORD(name.size()),
                                          FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (len >= name.size()) {
        name.resize(len + 1);
        len = GetFinalPathNameByHandleW(file.handle, name.data(), DWORD(name.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    if (len == 0 || len >= name.size()) {
        return {};
    }
    name.resize(len);
    // "\\?\C:\..." and "\\?\UNC\server\..." back to the forms people see.
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        name = L"\\\\" + name.substr(8);
    } else if (name.rfind(L"\\\\?\\", 0) == 0) {
        name = name.substr(4);
    }
    return std::filesystem::path(name);
}

} // namespace pindrel::platform
