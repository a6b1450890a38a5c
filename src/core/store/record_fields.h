#pragma once
// Reading members of a note record with the value readers use when one is absent. A
// member of another type reads as absent too, so a hand-edited file cannot crash a note.
#include "core/store/json.h"

#include <string>

namespace pindrel {

inline std::string record_string(const Json& record, const char* key, const std::string& absent) {
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : absent;
}

inline bool record_bool(const Json& record, const char* key, bool absent) {
    const auto it = record.find(key);
    return it != record.end() && it->is_boolean() ? it->get<bool>() : absent;
}

} // namespace pindrel
