#pragma once
// File steps of a save that differ by operating system.
#include <filesystem>
#include <string_view>

namespace pindrel::platform {

// Creates or empties `path`, writes `data`, and with `flush` forces it to disk before
// closing (fsync / FlushFileBuffers). False on any failure.
bool write_file(const std::filesystem::path& path, std::string_view data, bool flush);

// Replaces `to` by `from` in one atomic step, also when `to` exists.
bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies `from` over `to`, byte for byte, also when `to` exists. (The mingw standard
// library refuses to overwrite: it takes every pair of files for the same file.)
bool copy_file_over(const std::filesystem::path& from, const std::filesystem::path& to);

// Gives the file `from` the second name `to` (a hard link; a file already at `to` is
// removed first). Where the file system has no such links, copies it instead. False
// when neither works, or when `from` is not a regular file.
bool link_or_copy(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace pindrel::platform
