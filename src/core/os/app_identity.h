#pragma once
// The identity by which Windows groups the program's taskbar button and windows and
// attributes its notifications; the installer's Start-menu shortcut carries the same
// (packaging/windows/pindrel.nsi).

namespace pindrel::platform {

inline constexpr const wchar_t* APP_USER_MODEL_ID = L"Pindrel.Pindrel";

// Gives the process that identity before its first window (Windows only; elsewhere
// nothing). False when the system did not take it (before Windows 7 it has no such
// thing): the process goes on as it is.
bool claim_app_identity();

} // namespace pindrel::platform
