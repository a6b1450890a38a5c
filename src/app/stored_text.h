#pragma once
// The one text form of every stored file: 2-space indent, CR LF line ends, non-ASCII
// literal, only the escapes JSON requires (lower-case hex), "[]" and "{}" for empty
// containers, no final line break.
#include "app/json.h"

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

// Parses stored text. Empty result for text that is not valid UTF-8, not JSON, or nested
// deeper than MAX_NESTING (such a file counts as unreadable). Also unreadable: raw NUL
// bytes, duplicate keys in one object and integers beyond 64 bits, none of which could be
// written back as read. A leading byte-order mark is skipped.
inline constexpr int MAX_NESTING = 512;
std::optional<Json> parse_stored_text(std::string_view text);

// The file's bytes as they are; empty when it is missing or cannot be read (a folder).
std::optional<std::string> read_stored_bytes(const std::filesystem::path& path);

// The whole file parsed as above; empty when it is missing, cannot be read or is unreadable.
std::optional<Json> read_stored_file(const std::filesystem::path& path);

} // namespace pindrel
