#pragma once
// Copies of stored files that could not be written back as they were read, set aside where no
// save and no start ever writes, for the user to recover from by hand.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pindrel {

// Copies the bytes of `file` into a new file beside it, "<stem>.<kind>-YYYYMMDD-HHMMSS<ext>"
// in the local time of `when`: "notes.json" set aside as "unreadable" gives
// "notes.unreadable-20261221-043100.json", or "notes.unreadable-20261221-043100-2.json"
// and so on while that name is taken. Nothing that exists is ever written over or through;
// the copy and its name are on disk before this returns. The new file, or nullopt when
// `file` cannot be read or no copy could be written.
std::optional<std::filesystem::path> set_aside(const std::filesystem::path& file,
                                               std::string_view kind,
                                               std::time_t when = std::time(nullptr));

// Before a write over `file`: true when nothing is there or its bytes were set aside;
// false when that cannot be told or the copy failed, and then nothing may be written.
bool set_aside_if_present(const std::filesystem::path& file, std::string_view kind);

// A copy that set_aside made.
struct SetAsideCopy {
    std::filesystem::path file; // the stored file as it was
    std::filesystem::path copy; // where its bytes are now
    std::string kind;           // as set_aside was given it
};
// Every copy set_aside made since the last call, oldest first, for the user to be told of
// once; the stores that set files aside need not know who listens.
std::vector<SetAsideCopy> take_set_aside_copies();

// "YYYYMMDD-HHMMSS" in the local time of `when`: the stamp in the names of kept files.
std::string local_stamp(std::time_t when);

} // namespace pindrel
