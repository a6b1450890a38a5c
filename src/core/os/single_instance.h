#pragma once
#include <filesystem>

namespace pindrel::platform {

// True when this process may run: no other instance holds the guard. On Windows the
// named mutex; elsewhere an exclusive lock on a file in the data folder, which the
// system releases when the process ends. The guard is held until the process ends.
bool acquire_single_instance(const std::filesystem::path& data_dir);

// Makes the process DPI-aware before any window exists (Windows only; elsewhere nothing).
void make_dpi_aware();

} // namespace pindrel::platform
