#pragma once
// What tells one version of a file from another without reading it.
#include <compare>
#include <cstdint>
#include <filesystem>

namespace pindrel::platform {

// A file's identity and times. Another program's version of a file, put in its place by a
// rename or written into it, differs in the file or in its change time, which no program
// can set back.
struct FileStamp {
    bool exists = false;      // a regular file, links followed
    std::uint64_t volume = 0; // device / volume serial number
    std::uint64_t file = 0;   // inode / file index; 0 when unknown
    std::uint64_t size = 0;
    std::int64_t modified = 0; // nanoseconds since 1970
    std::int64_t changed = 0;  // status change (data or name); 0 when unknown
    bool operator==(const FileStamp&) const = default;
};

FileStamp stamp_file(const std::filesystem::path& path);

// Now, on the clock the system stamps file changes with (in nanoseconds since 1970): a
// change made later never carries an earlier time.
std::int64_t stamp_clock();

} // namespace pindrel::platform
