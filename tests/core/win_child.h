#pragma once
// Tests that need a second process run this same test binary again. The child sees
// PINDREL_TEST_CHILD before gtest starts, does one thing and exits with a code that
// tells the parent what happened.
#include "core/os/autostart_win.h"
#include "core/os/single_instance.h"
#include "core/os/single_instance_win.h"

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace pindrel::test {

enum ChildExit : DWORD {
    CHILD_ACQUIRED = 10,
    CHILD_REFUSED = 11,
    CHILD_DONE = 12,
    CHILD_FAILED = 13,
    CHILD_UNKNOWN = 14,
};

inline std::wstring env_w(const wchar_t* name) {
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) {
        return {};
    }
    std::wstring value(n, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), n));
    return value;
}

inline DWORD child_action(const std::wstring& mode, const std::wstring& arg) {
    using namespace pindrel::platform;
    if (mode == L"mutex") {
        return acquire_named_mutex(arg.c_str()) == InstanceLock::held ? CHILD_ACQUIRED
                                                                      : CHILD_REFUSED;
    }
    if (mode == L"instance") {
        return acquire_single_instance({}) == InstanceLock::held ? CHILD_ACQUIRED : CHILD_REFUSED;
    }
    if (mode == L"autostart-on") {
        return register_autostart_at(arg, L"Pindrel", true) ? CHILD_DONE : CHILD_FAILED;
    }
    if (mode == L"dpi") {
        if (GetModuleHandleW(L"shcore.dll") != nullptr) {
            return CHILD_UNKNOWN;
        }
        make_dpi_aware();
        return GetModuleHandleW(L"shcore.dll") != nullptr ? CHILD_DONE : CHILD_FAILED;
    }
    return CHILD_UNKNOWN;
}

inline bool dispatch_child() {
    const std::wstring mode = env_w(L"PINDREL_TEST_CHILD");
    if (!mode.empty()) {
        ExitProcess(child_action(mode, env_w(L"PINDREL_TEST_CHILD_ARG")));
    }
    return false;
}

// Runs before main in a child; one initialisation across every file that includes this.
inline const bool child_dispatched = dispatch_child();

inline std::wstring self_path() {
    std::wstring buffer(32768, L'\0');
    buffer.resize(GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size())));
    return buffer;
}

// Runs `exe` as a child in `mode`; its exit code, or -1 when it could not be run.
inline long run_child(const std::wstring& exe, const std::wstring& mode, const std::wstring& arg) {
    SetEnvironmentVariableW(L"PINDREL_TEST_CHILD", mode.c_str());
    SetEnvironmentVariableW(L"PINDREL_TEST_CHILD_ARG", arg.c_str());
    std::wstring command = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    const BOOL started = CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &si, &pi);
    SetEnvironmentVariableW(L"PINDREL_TEST_CHILD", nullptr);
    SetEnvironmentVariableW(L"PINDREL_TEST_CHILD_ARG", nullptr);
    if (!started) {
        return -1;
    }
    long result = -1;
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) {
        DWORD code = 0;
        if (GetExitCodeProcess(pi.hProcess, &code)) {
            result = static_cast<long>(code);
        }
    } else {
        TerminateProcess(pi.hProcess, 1);
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return result;
}

// A fresh folder under the system's temporary folder, removed with the object.
struct TempDir {
    std::filesystem::path path;
    explicit TempDir(const std::wstring& name = L"pindrel") {
        static std::atomic<int> counter{0};
        wchar_t base[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, base);
        path = std::filesystem::path(base) / (name + L"-" + std::to_wstring(GetCurrentProcessId()) +
                                              L"-" + std::to_wstring(counter++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace pindrel::test
