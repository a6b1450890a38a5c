#pragma once
// Copies of stored files that could not be written back as they were read, set aside where no
// save and no start ever writes, for the user to recover from by hand.
#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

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

} // namespace pindrel
