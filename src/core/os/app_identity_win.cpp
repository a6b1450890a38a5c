#include "core/os/app_identity.h"

#include <windows.h>

namespace pindrel::platform {

bool claim_app_identity() {
    using SetId = HRESULT(WINAPI*)(PCWSTR);
    // Looked up at run time: shell32 has it from Windows 7 on. GetProcAddress gives a
    // generic pointer; going through void(*)() keeps the function-cast check quiet.
    const HMODULE shell = LoadLibraryW(L"shell32.dll");
    if (shell == nullptr)
        return false;
    const FARPROC found = GetProcAddress(shell, "SetCurrentProcessExplicitAppUserModelID");
    const auto set = reinterpret_cast<SetId>(reinterpret_cast<void (*)()>(found));
    return set != nullptr && set(APP_USER_MODEL_ID) == S_OK;
}

} // namespace pindrel::platform
