#pragma once
// The one text form of every stored file: 2-space indent, CR LF line ends, non-ASCII
// literal, only the escapes JSON requires (lower-case hex), "[]" and "{}" for empty
// containers, no final line break.
#include "core/store/json.h"

#include <filesystem>
#include <list>
#include <optional>
#include <string>
#include <string_view>

namespace pindrel {

std::string to_stored_text(const Json& value);
// The list as one array, written exactly as a Json array of the same values.
std::string to_stored_text(const std::list<Json>& values);
// The same, added to the end of `out` (so a caller can keep one buffer for every save).
void append_stored_text(std::string& out, const std::list<Json>& values);

// Parses stored text. Empty result for text that is not JSON even once mended, or is nested
// deeper than MAX_NESTING (such a file counts as unreadable). Whatever can be read is read,
// as common JSON readers do, and `repaired` (when given) says so, since writing the value
// back cannot give the same text:
// - text that is not UTF-8 is read as UTF-16 after its byte-order mark, as UTF-8 with
//   damaged bytes (each becomes U+FFFD), or as the system's ANSI code page wrote it
//   (platform::ansi_text);
// - raw NUL bytes are dropped, raw control characters in strings taken as escaped, a comma
//   before a closing bracket dropped, NaN read as null, an infinity or a number beyond the
//   range of a double as the largest double of its sign;
// - an integer beyond 64 bits becomes the nearest double, a key given twice in one object
//   keeps its first place and its last value, an escaped surrogate without its partner
//   becomes U+FFFD.
// A leading byte-order mark is skipped.
inline constexpr int MAX_NESTING = 512;
std::optional<Json> parse_stored_text(std::string_view text, bool* repaired = nullptr);

// The file's bytes as they are; empty when it is missing or cannot be read (a folder).
std::optional<std::string> read_stored_bytes(const std::filesystem::path& path);

// How reading a stored file went.
enum class Reading {
    missing,    // there is no such file
    faithful,   // read as it was written
    repaired,   // read with repairs: writing the value back cannot give the same bytes
    unreadable, // there, but its bytes cannot be read or are no stored text
};

// The whole file parsed as above; empty when it is missing, cannot be read or is unreadable.
// `how`, when given, tells which.
std::optional<Json> read_stored_file(const std::filesystem::path& path, Reading* how = nullptr);

// The same for bytes already read from `path` (empty when they could not be read).
std::optional<Json> parse_stored_file(const std::optional<std::string>& bytes,
                                      const std::filesystem::path& path, Reading* how);

} // namespace pindrel
