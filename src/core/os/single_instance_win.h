#pragma once
// The mutex test behind the single-instance guard, taking the name so tests need not
// hold the program's own mutex.

#include "core/os/single_instance.h"

namespace pindrel::platform {

// The guard of one instance per logon session.
inline constexpr const wchar_t* MUTEX_NAME = L"Local\\Pindrel_SingleInstance_Mutex";
// ...and where that name cannot be a mutex.
inline constexpr const wchar_t* SECOND_MUTEX_NAME = L"Local\\Pindrel_SingleInstance_Mutex_2";

// held unless a mutex of this name already exists (other_instance); unavailable when the
// call fails outright. The handle stays open until the process ends.
InstanceLock acquire_named_mutex(const wchar_t* name);

} // namespace pindrel::platform
