#pragma once
// Bytes the program could not read back faithfully are never destroyed: before a file is
// replaced, they are copied under a name that no save touches and no start reuses.
#include <filesystem>
#include <optional>
#include <string>

namespace pindrel {

// Copies `file` byte for byte to "<stem>.<kind>-YYYYMMDD-HHMMSS<ext>" beside it (local
// time; "-2", "-3", ... added while that name is taken), flushed to disk. The new path, or
// nothing when the file could not be read or the copy not written.
std::optional<std::filesystem::path> keep_aside(const std::filesystem::path& file,
                                                const std::string& kind);

} // namespace pindrel
