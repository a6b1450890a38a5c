#pragma once
// The one text form of every stored file: 2-space indent, CR LF line ends, non-ASCII
// literal, only the escapes JSON requires (lower-case hex), "[]" and "{}" for empty
// containers, no final line break.
#include "app/json.h"

#include <optional>
#include <string>
#include <string_view>

namespace pindrel {

std::string to_stored_text(const Json& value);

// Parses stored text. Empty result for text that is not valid UTF-8, not JSON, or nested
// deeper than MAX_NESTING (such a file counts as unreadable).
inline constexpr int MAX_NESTING = 512;
std::optional<Json> parse_stored_text(std::string_view text);

} // namespace pindrel
