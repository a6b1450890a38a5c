#pragma once
// When a note last changed: the record's "changed" member, local time with its offset
// from UTC in ISO 8601 ("2027-01-04T18:30:00+08:00"), so that a file moved between time
// zones still orders its notes right. The program sets it whenever the user changes what
// a note holds (its text, its to-do items, its mode); moving, resizing or pinning a note
// does not count, nor does a style or colour chosen for every note at once. A record
// without it is as valid as before and counts as older than any that has it.
#include "core/store/json.h"

#include <optional>
#include <string_view>

namespace pindrel {

inline constexpr const char* CHANGED_KEY = "changed";

// Seconds since 1970-01-01T00:00:00Z of "YYYY-MM-DDTHH:MM:SS" followed by "Z" or an offset
// "+HH:MM" / "-HH:MM" (fractions of a second are allowed and dropped); none for anything
// else, a time without its offset included.
std::optional<long long> instant_of(std::string_view iso);
// The record's "changed" time as instant_of reads it.
std::optional<long long> changed_instant(const Json& record);

} // namespace pindrel
