#pragma once
// Reading a file that should be the program's own regular file (a cache file), where
// anything else at its name (a FIFO, a device, a link, a folder) must never block or
// be followed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pindrel::platform {

// The bytes of `path` when it is a regular file of at most `max_bytes` bytes, opened
// without blocking and without following a link at its name; nullopt for anything else
// (missing, a link, a FIFO, a folder, a device, too large, a read error), at once.
std::optional<std::string> read_regular_file(const std::filesystem::path& path,
                                             std::uint64_t max_bytes);

} // namespace pindrel::platform
