#pragma once
#include <string>

namespace pindrel::platform {

// The command line to register: the executable's full path in double quotes.
std::string exe_path_for_autostart();

// Registers (or removes) the start with the user's session: the Run key value on
// Windows, an XDG autostart entry elsewhere. False when the system refused; removing
// succeeds where nothing could be registered (no Run key, no autostart folder).
bool register_autostart(bool enabled);

// Whether a start with the user's session is registered now (by this program, its
// installer, or left by an earlier install), whatever the settings say.
bool autostart_registered();

// The running executable's full path (UTF-8).
std::string executable_path();

} // namespace pindrel::platform
