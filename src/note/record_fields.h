#pragma once
// Reading members of a note record with the value readers use when one is absent. A
// member of another type reads as absent too, so a hand-edited file cannot crash a note.
#include "app/json.h"

#include <algorithm>
#include <climits>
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

inline int record_int(const Json& record, const char* key, long long absent) {
    const auto it = record.find(key);
    long long v = absent;
    if (it != record.end() && it->is_number_integer())
        v = it->is_number_unsigned() ? static_cast<long long>(std::min<unsigned long long>(
                                           it->get<unsigned long long>(), LLONG_MAX))
                                     : it->get<long long>();
    return static_cast<int>(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2));
}

} // namespace pindrel
