#pragma once
// The mutex test behind the single-instance guard, taking the name so tests need not
// hold the program's own mutex.

namespace pindrel::platform {

// The guard of one instance per logon session.
inline constexpr const wchar_t* MUTEX_NAME = L"Local\\Pindrel_SingleInstance_Mutex";

// True unless a mutex of this name already exists. A call that fails outright also
// gives true: start-up goes on. The handle stays open until the process ends.
bool acquire_named_mutex(const wchar_t* name);

} // namespace pindrel::platform
