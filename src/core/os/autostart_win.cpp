/*
 * Registers the program under the user's Run key, removes it again and tells whether it is there.
 * Turning it on takes the executable's path from module_path(), quotes it and stores it as the
 * value's text; turning it off deletes the value. Failures come back as false or an empty string,
 * not as exceptions of their own.
 */
#include "core/os/autostart_win.h"
#include "core/os/autostart.h"

#include "core/os/wide_text_win.h"

#include <windows.h>

namespace pindrel::platform {

namespace {

// Closes the key on each way out of a function. Copying is deleted because two owners would close
// the same handle twice.
struct RegKey {
    HKEY key = nullptr;
    RegKey() = default;
    RegKey(const RegKey&) = delete;
    RegKey& operator=(const RegKey&) = delete;
    ~RegKey() {
        if (key != nullptr) {
            RegCloseKey(key);
        }
    }
};

std::wstring module_path() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            return {};
        }
        // A full buffer means the path was cut short; long paths run to 32767 characters.
        if (n < buffer.size()) {
            buffer.resize(n);
            return buffer;
        }
        // From MAX_PATH (260) the size doubles to 520, 1040 and on to 33280, which exceeds the
        // longest path, so a still full buffer ends the search.
        if (buffer.size() >= 32768) {
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

std::string executable_path() {
    return narrow(module_path());
}

std::string exe_path_for_autostart() {
    const std::string exe = executable_path();
    return exe.empty() ? std::string() : "\"" + exe + "\"";
}

bool register_autostart_at(const std::wstring& subkey, const std::wstring& name, bool enabled) {
    RegKey run;
    const LSTATUS opened = RegOpenKeyExW(HKEY_CURRENT_USER, subkey.c_str(), 0,
                                         KEY_SET_VALUE | KEY_QUERY_VALUE, &run.key);
    if (opened != ERROR_SUCCESS) {
        run.key = nullptr;
        // Without the key no value can start the program: off has taken.
        return !enabled && (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND);
    }
    if (!enabled) {
        const LSTATUS rc = RegDeleteValueW(run.key, name.c_str());
        return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
    }
    const std::wstring command = widen(exe_path_for_autostart());
    // Checked before the write, so a failed path lookup leaves an existing value as it was.
    if (command.empty()) {
        return false;
    }
    // REG_SZ data counts its terminating NUL.
    const DWORD bytes = static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t));
    return RegSetValueExW(run.key, name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(command.c_str()), bytes) == ERROR_SUCCESS;
}

bool autostart_registered() {
    RegKey run;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RUN_KEY, 0, KEY_QUERY_VALUE, &run.key) != ERROR_SUCCESS) {
        run.key = nullptr;
        return false;
    }
    // With null for type and data this asks just for existence; a value with another command
    // counts too.
    return RegQueryValueExW(run.key, RUN_NAME, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

bool register_autostart(bool enabled) {
    return register_autostart_at(RUN_KEY, RUN_NAME, enabled);
}

} // namespace pindrel::platform
