#pragma once
// The Run-key write behind register_autostart, taking the key and value so tests can
// aim it at a key of their own under HKEY_CURRENT_USER.
#include <string>

namespace pindrel::platform {

// Where the program registers itself to start with Windows: a value under the per-user
// Run key.
inline constexpr const wchar_t* RUN_KEY = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const wchar_t* RUN_NAME = L"Pindrel";

// Opens HKEY_CURRENT_USER\`subkey` (never creates it) and writes `name` as REG_SZ with
// exe_path_for_autostart(), or deletes it; a value that is already absent is fine, and so
// is a missing key when deleting. False on any other failure.
bool register_autostart_at(const std::wstring& subkey, const std::wstring& name, bool enabled);

} // namespace pindrel::platform
