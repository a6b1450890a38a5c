#include "core/os/font_stamp.h"

#include "core/os/environment.h"

#include <filesystem>
#include <windows.h>

namespace pindrel::platform {

namespace {

std::string time_text(const FILETIME& t) {
    return std::to_string((static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
                          t.dwLowDateTime);
}

void add_folder(std::string& out, const std::filesystem::path& folder) {
    const std::u8string name = folder.u8string();
    out.append(name.begin(), name.end());
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &data))
        out += ' ' + time_text(data.ftLastWriteTime);
    out += '\n';
}

// Installing or removing a font registers it here, also when its file stays in place.
void add_key(std::string& out, HKEY root, const wchar_t* path) {
    HKEY key = nullptr;
    out += root == HKEY_LOCAL_MACHINE ? "HKLM" : "HKCU";
    if (RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        DWORD values = 0;
        FILETIME written{};
        if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                             nullptr, nullptr, nullptr, &written) == ERROR_SUCCESS)
            out += ' ' + std::to_string(values) + ' ' + time_text(written);
        RegCloseKey(key);
    }
    out += '\n';
}

} // namespace

std::string font_stamp() {
    std::string out;
    wchar_t windows[MAX_PATH] = {};
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
        add_folder(out, std::filesystem::path(windows) / L"Fonts");
    // Fonts installed for one user alone.
    if (const auto local = env_path("LOCALAPPDATA"))
        add_folder(out, *local / L"Microsoft" / L"Windows" / L"Fonts");
    const wchar_t* fonts = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";
    add_key(out, HKEY_LOCAL_MACHINE, fonts);
    add_key(out, HKEY_CURRENT_USER, fonts);
    return out;
}

bool font_stamp_holds(std::string_view stamp) {
    // Two folders and two keys: looking again costs what a new mark costs.
    return !stamp.empty() && stamp == font_stamp();
}

} // namespace pindrel::platform
