#pragma once
// Whether another process holds the lock of a file: how a program that keeps an
// exclusive lock on a file while it runs is seen from outside.
#include <filesystem>

namespace pindrel::platform {

// True when another process holds an exclusive lock (flock) on `path`; false when the
// file is missing, unlocked, or the system has no such locks (Windows, where the program
// guards itself with a named mutex instead).
bool file_locked_elsewhere(const std::filesystem::path& path);

} // namespace pindrel::platform
