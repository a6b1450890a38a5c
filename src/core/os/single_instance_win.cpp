#include "core/os/single_instance_win.h"
#include "core/os/single_instance.h"

#include <windows.h>

namespace pindrel::platform {

namespace {

// GetProcAddress gives a generic pointer; going through void(*)() keeps the compiler's
// function-cast check quiet about the one cast that is meant.
template <typename Fn> Fn proc(HMODULE module, const char* name) {
    if (module == nullptr) {
        return nullptr;
    }
    FARPROC p = GetProcAddress(module, name);
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(p));
}

} // namespace

InstanceLock acquire_named_mutex(const wchar_t* name) {
    // Never closed: the system releases it when the process ends, which is exactly the
    // lifetime of the guard.
    SetLastError(ERROR_SUCCESS);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (mutex == nullptr) {
        return InstanceLock::unavailable;
    }
    return GetLastError() == ERROR_ALREADY_EXISTS ? InstanceLock::other_instance
                                                  : InstanceLock::held;
}

// A name taken by another kind of object (an event, say) makes CreateMutexW fail for
// every start alike; they all go on to the second name.
InstanceLock acquire_single_instance(const std::filesystem::path& /*data_dir*/) {
    const InstanceLock first = acquire_named_mutex(MUTEX_NAME);
    return first != InstanceLock::unavailable ? first : acquire_named_mutex(SECOND_MUTEX_NAME);
}

std::vector<std::filesystem::path> instance_lock_files(const std::filesystem::path&) {
    return {};
}

InstanceLock lock_first_of(const std::vector<std::filesystem::path>&) {
    return InstanceLock::unavailable;
}

void make_dpi_aware() {
    using SetAwareness = HRESULT(WINAPI*)(int);
    using SetAware = BOOL(WINAPI*)();
    constexpr int PROCESS_PER_MONITOR_DPI_AWARE = 2;
    // Loaded at run time: shcore is missing before Windows 8.1.
    if (auto set = proc<SetAwareness>(LoadLibraryW(L"shcore.dll"), "SetProcessDpiAwareness")) {
        set(PROCESS_PER_MONITOR_DPI_AWARE);
        return;
    }
    if (auto set = proc<SetAware>(LoadLibraryW(L"user32.dll"), "SetProcessDPIAware")) {
        set();
    }
}

} // namespace pindrel::platform
