#pragma once
#include <filesystem>

namespace pindrel::platform {

// Makes `dir` with any missing parents. A folder made here is its user's alone (0700 on
// POSIX; on Windows it takes the access list of its parent, the user's profile); one that
// exists keeps the mode its owner gave it. True when `dir` is a folder afterwards.
bool make_private_folder(const std::filesystem::path& dir);

} // namespace pindrel::platform
