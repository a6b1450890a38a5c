#pragma once
// Reading members of a note record as the note shows them. A hand-edited or foreign file
// may hold a member of another type ("x": "100", "text": 12, "done": "yes"): it is read
// as what it plainly means where it means something, else as absent, and it stays in the
// record as stored until the program writes that member.
#include "core/store/json.h"

#include <optional>
#include <string>

namespace pindrel {

// A string as it is; a number or a boolean as its JSON text ("text": 12 shows "12").
std::string record_string(const Json& record, const char* key, const std::string& absent);

// A name out of a closed set ("style", "color", "mode"): a string only; anything else is
// absent, so the settings or the default fill in rather than an unknown name.
std::string record_key(const Json& record, const char* key, const std::string& absent);

// A boolean; the strings "true"/"yes"/"1" and "false"/"no"/"0" (any case, blanks around)
// and numbers (zero is false) as a user would read them.
bool record_bool(const Json& record, const char* key, bool absent);

// A number but NaN, or a string that holds one finite number and nothing else but blanks
// ("100", " -12.5 "); nullopt otherwise.
std::optional<double> record_number(const Json& record, const char* key);

// Writes `value` into the member unless it already reads as `value`, so that a member of
// another type showing that same text stays as it was stored.
void set_record_string(Json& record, const char* key, const std::string& value);

} // namespace pindrel
