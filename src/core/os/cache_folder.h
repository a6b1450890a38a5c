#pragma once
// Where the program keeps what it can make again. Never the data folder: users back that
// up, and it holds their notes alone.
#include <filesystem>
#include <optional>

namespace pindrel::platform {

// $XDG_CACHE_HOME/pindrel (~/.cache/pindrel when that is unset or relative) on Linux,
// %LOCALAPPDATA%\Pindrel\cache on Windows. Not created here; none without a home.
std::optional<std::filesystem::path> cache_folder();

} // namespace pindrel::platform
