/*
 * Reads single members out of JSON records, turning a value of another type into the wanted one or
 * falling back to the caller's default. Every reader looks its member up through one helper, so a
 * missing key and a record that is no object end the same way. The one writer first compares its
 * value with what the string reader returns.
 */
#include "core/store/record_fields.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace pindrel {

namespace {

// The pointer leads into the record itself, so use it before the record is changed.
const Json* member(const Json& record, const char* key) {
    if (!record.is_object()) {
        return nullptr;
    }
    const auto it = record.find(key);
    return it != record.end() ? &*it : nullptr;
}

std::string_view trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Folds only the ASCII capitals of `s`; `lower` must already be in lower case.
bool is_word(std::string_view s, std::string_view lower) {
    if (s.size() != lower.size()) {
        return false;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i] >= 'A' && s[i] <= 'Z' ? static_cast<char>(s[i] - 'A' + 'a') : s[i];
        if (c != lower[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string record_string(const Json& record, const char* key, const std::string& absent) {
    const Json* v = member(record, key);
    if (!v) {
        return absent;
    }
    if (v->is_string()) {
        return v->get<std::string>();
    }
    // An infinity or NaN has no JSON text of its own, so it counts as absent.
    if (v->is_boolean() || (v->is_number() && std::isfinite(v->get<double>()))) {
        return v->dump();
    }
    return absent;
}

std::string record_key(const Json& record, const char* key, const std::string& absent) {
    const Json* v = member(record, key);
    return v && v->is_string() ? v->get<std::string>() : absent;
}

bool record_bool(const Json& record, const char* key, bool absent) {
    const Json* v = member(record, key);
    if (!v) {
        return absent;
    }
    if (v->is_boolean()) {
        return v->get<bool>();
    }
    if (v->is_number()) {
        return v->get<double>() != 0;
    }
    if (v->is_string()) {
        const std::string_view s = trimmed(v->get_ref<const std::string&>());
        if (is_word(s, "true") || is_word(s, "yes") || s == "1") {
            return true;
        }
        if (is_word(s, "false") || is_word(s, "no") || s == "0") {
            return false;
        }
    }
    return absent;
}

std::optional<double> record_number(const Json& record, const char* key) {
    const Json* v = member(record, key);
    if (v && v->is_number()) {
        const double n = v->get<double>();
        return std::isnan(n) ? std::nullopt : std::optional<double>(n);
    }
    if (!v || !v->is_string()) {
        return std::nullopt;
    }
    const std::string_view s = trimmed(v->get_ref<const std::string&>());
    double n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // from_chars stops at the first character it cannot use: "12px" leaves `end` short and is
    // refused. It also takes "inf" and "nan", which the finite check turns away.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(n)) {
        return std::nullopt;
    }
    return n;
}

void set_record_string(Json& record, const char* key, const std::string& value) {
    const Json* v = member(record, key);
    // A null, list or object reads as "" here, so writing an empty value leaves it stored.
    if (v && !v->is_string() && record_string(record, key, "") == value) {
        return;
    }
    record[key] = value;
}

} // namespace pindrel
