#pragma once
// The program's folder that stays on this computer: never roamed, synced or backed up with
// the user's profile, so it is there when the data folder is not.
#include <filesystem>
#include <optional>

namespace pindrel::platform {

// $XDG_STATE_HOME/pindrel (~/.local/state/pindrel when that is unset or relative) on Linux,
// %LOCALAPPDATA%\Pindrel on Windows. Not created here; none without a home.
std::optional<std::filesystem::path> local_folder();

} // namespace pindrel::platform
