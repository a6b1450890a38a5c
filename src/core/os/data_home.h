#pragma once
// The system's conventional places for a user's program data, used when APPDATA does not
// name one.
#include <filesystem>
#include <optional>

namespace pindrel::platform {

// Where programs keep their users' data: $XDG_DATA_HOME (~/.local/share when that is
// unset or relative) on Linux; none on Windows, where APPDATA is the place. Not created.
std::optional<std::filesystem::path> data_home();

// Where the program keeps this computer's own state, which neither travels with the
// notes nor is worth backing up: $XDG_STATE_HOME/pindrel (~/.local/state/pindrel) on
// Linux, %LOCALAPPDATA%\Pindrel on Windows. Not created here; none without a home.
std::optional<std::filesystem::path> state_folder();

} // namespace pindrel::platform
