#pragma once
// Folder paths named by environment variables.
#include <filesystem>
#include <optional>

namespace pindrel::platform {

// The variable's value as a path; empty when it is not set or set to nothing. On Windows
// the wide value is read, so folders with non-ASCII names arrive intact.
std::optional<std::filesystem::path> env_path(const char* name);

} // namespace pindrel::platform
