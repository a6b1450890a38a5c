#pragma once
#include <filesystem>

namespace pindrel::platform {

// Forces the folder's entries (a rename into it) to disk, so that a crash cannot bring
// back the file that a replace removed. False when the system refused; nothing else
// depends on it.
bool sync_folder(const std::filesystem::path& dir);

} // namespace pindrel::platform
