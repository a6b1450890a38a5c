#include "core/store/stored_text.h"

#include "core/os/ansi_text.h"
#include "core/os/utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pindrel {

namespace {

constexpr std::string_view BOM = "\xEF\xBB\xBF";
constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD"; // U+FFFD

bool in(unsigned char c, unsigned char lo, unsigned char hi) {
    return c >= lo && c <= hi;
}

// Length of the well-formed UTF-8 sequence at `i` (no overlong forms, no surrogates,
// nothing past U+10FFFF), or 0 when there is none.
size_t utf8_sequence_at(std::string_view s, size_t i) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    const size_t left = s.size() - i;
    if (c < 0x80) {
        return 1;
    }
    if (in(c, 0xC2, 0xDF)) {
        return left >= 2 && in(at(i + 1), 0x80, 0xBF) ? 2 : 0;
    }
    if (in(c, 0xE0, 0xEF)) {
        if (left < 3 || !in(at(i + 2), 0x80, 0xBF)) {
            return 0;
        }
        const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned char hi = c == 0xED ? 0x9F : 0xBF;
        return in(at(i + 1), lo, hi) ? 3 : 0;
    }
    if (in(c, 0xF0, 0xF4)) {
        if (left < 4 || !in(at(i + 2), 0x80, 0xBF) || !in(at(i + 3), 0x80, 0xBF)) {
            return 0;
        }
        const unsigned char lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned char hi = c == 0xF4 ? 0x8F : 0xBF;
        return in(at(i + 1), lo, hi) ? 4 : 0;
    }
    return 0;
}

bool is_utf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8_sequence_at(s, i);
        if (n == 0) {
            return false;
        }
        i += n;
    }
    return true;
}

// A file that Windows editors saved as "Unicode": UTF-16 after its byte-order mark. A unit
// of a surrogate without its partner, or a last odd byte, becomes U+FFFD.
std::optional<std::string> utf16_text(std::string_view s) {
    const bool little = s.starts_with("\xFF\xFE");
    if (!little && !s.starts_with("\xFE\xFF")) {
        return std::nullopt;
    }
    const auto unit = [&](size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(s[i]);
        const auto b = static_cast<unsigned char>(s[i + 1]);
        return little ? char32_t(a | b << 8) : char32_t(a << 8 | b);
    };
    std::string out;
    out.reserve(s.size());
    size_t i = 2;
    for (; i + 1 < s.size(); i += 2) {
        const char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 3 < s.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    if (i < s.size()) {
        out += REPLACEMENT;
    }
    return out;
}

// Text that is not UTF-8 throughout, as UTF-8. It counts as UTF-8 with a few damaged bytes
// when its well-formed multi-byte sequences hold at least as many bytes as the stray ones,
// and each stray byte becomes U+FFFD: text in an ANSI code page rarely forms such
// sequences (cp1252 text next to never, GBK text now and then by chance among many
// stray bytes). Anything else is taken as the system's ANSI code page wrote it.
std::string as_utf8(std::string_view s) {
    size_t sequences = 0; // bytes of well-formed multi-byte sequences
    size_t stray = 0;
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8_sequence_at(s, i);
        if (n == 0) {
            ++stray;
            ++i;
        } else {
            sequences += n > 1 ? n : 0;
            i += n;
        }
    }
    if (sequences < stray) {
        return platform::ansi_text(s);
    }
    std::string out;
    out.reserve(s.size() + 2 * stray);
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8_sequence_at(s, i);
        if (n == 0) {
            out += REPLACEMENT;
            ++i;
        } else {
            out.append(s.data() + i, n);
            i += n;
        }
    }
    return out;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool is_word(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' ||
           c == '-' || c == '.';
}

bool same_word(std::string_view a, std::string_view lower) {
    return std::equal(a.begin(), a.end(), lower.begin(), lower.end(), [](char x, char y) {
        return (x >= 'A' && x <= 'Z' ? static_cast<char>(x - 'A' + 'a') : x) == y;
    });
}

// Whether a number literal beyond the range of a double is large (not merely close to
// zero): where its first significant digit stands, plus its exponent.
bool is_large(std::string_view number) {
    long long place = 0; // the value is 0.d... times ten to this power, d its first digit
    bool significant = false;
    bool after_point = false;
    size_t i = number[0] == '-' || number[0] == '+' ? 1 : 0;
    for (; i < number.size() && number[i] != 'e' && number[i] != 'E'; ++i) {
        if (number[i] == '.') {
            after_point = true;
        } else if (!significant && number[i] == '0') {
            place -= after_point ? 1 : 0;
        } else {
            significant = true;
            place += after_point ? 0 : 1;
        }
    }
    long long exponent = 0;
    if (i + 1 < number.size()) {
        const bool negative = number[i + 1] == '-';
        for (size_t k = i + 1; k < number.size(); ++k) {
            if (number[k] >= '0' && number[k] <= '9') {
                exponent = std::min(exponent * 10 + (number[k] - '0'), 1'000'000LL);
            }
        }
        exponent = negative ? -exponent : exponent;
    }
    return place + exponent > 0;
}

// What a word outside strings that JSON has no place for is read as: NaN as null (no
// value), an infinity or a number beyond the range of a double as the largest double of
// its sign, which keeps a window at the edge where it is still seen.
std::optional<std::string_view> mended_word(std::string_view word) {
    constexpr std::string_view LARGEST = "1.7976931348623157e308";
    constexpr std::string_view LOWEST = "-1.7976931348623157e308";
    const bool negative = word[0] == '-';
    const std::string_view body = word.substr(negative || word[0] == '+' ? 1 : 0);
    if (same_word(body, "nan")) {
        return "null";
    }
    if (same_word(body, "infinity") || same_word(body, "inf")) {
        return negative ? LOWEST : LARGEST;
    }
    if (body.empty() || !(body[0] >= '0' && body[0] <= '9')) {
        return std::nullopt;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec == std::errc::result_out_of_range && end == word.data() + word.size() &&
        is_large(word)) {
        return negative ? LOWEST : LARGEST;
    }
    return std::nullopt;
}

// Bytes inside a string that need no look: all but the quotation mark, the reverse solidus
// and control characters.
constexpr auto IN_STRING_PLAIN = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x100; ++c) {
        plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
    }
    return plain;
}();

// JSON text with what common writers leave in it mended, or nullopt when there is nothing
// to mend: raw NUL bytes are dropped (a crash leaves them; they are no one's text), other
// raw control characters inside strings are escaped, a comma before a closing bracket is
// dropped, and NaN, infinities and numbers beyond the range of a double are read as
// mended_word says.
std::optional<std::string> mended_json(std::string_view s) {
    std::string out;
    size_t copied = 0;
    bool changed = false;
    const auto edit = [&](size_t from, size_t to, std::string_view with) {
        out.append(s.data() + copied, from - copied);
        out += with;
        copied = to;
        changed = true;
    };
    static constexpr char HEX[] = "0123456789abcdef";
    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
            for (++i; i < s.size() && s[i] != '"'; ++i) {
                // Most of a file is text inside strings: its plain bytes are passed over in
                // one tight loop.
                while (i < s.size() && IN_STRING_PLAIN[static_cast<unsigned char>(s[i])]) {
                    ++i;
                }
                if (i == s.size() || s[i] == '"') {
                    break;
                }
                const auto b = static_cast<unsigned char>(s[i]);
                if (b == '\\') {
                    ++i; // the escaped character, whatever it is
                } else if (b == 0) {
                    edit(i, i + 1, "");
                } else if (b < 0x20) {
                    const char escape[] = {'\\', 'u', '0', '0', HEX[b >> 4], HEX[b & 0xF]};
                    edit(i, i + 1, std::string_view(escape, sizeof escape));
                }
            }
            ++i; // the closing quotation mark
        } else if (c == '\0') {
            edit(i, i + 1, "");
            ++i;
        } else if (c == ',') {
            size_t next = i + 1;
            while (next < s.size() && (is_blank(s[next]) || s[next] == '\0')) {
                ++next;
            }
            if (next < s.size() && (s[next] == ']' || s[next] == '}')) {
                edit(i, i + 1, "");
            }
            ++i;
        } else if (is_word(c)) {
            size_t end = i;
            while (end < s.size() && is_word(s[end])) {
                ++end;
            }
            if (const std::optional<std::string_view> with = mended_word(s.substr(i, end - i))) {
                edit(i, end, *with);
            }
            i = end;
        } else {
            ++i;
        }
    }
    if (!changed) {
        return std::nullopt;
    }
    out.append(s.data() + copied, s.size() - copied);
    return out;
}

// Bytes that stand for themselves inside a string: printable ASCII but the quotation mark
// and the reverse solidus. Bytes from 0x80 need a UTF-8 check.
constexpr auto PLAIN = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) {
        plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
    }
    return plain;
}();

void write_string(std::string& out, std::string_view s) {
    static constexpr char HEX[] = "0123456789abcdef";
    out += '"';
    size_t run = 0; // start of the bytes not yet copied
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (PLAIN[c]) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            // Most CJK text: a lead byte that takes any two continuation bytes.
            if (((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) && i + 2 < s.size() &&
                (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80 &&
                (static_cast<unsigned char>(s[i + 2]) & 0xC0) == 0x80) {
                i += 3;
                continue;
            }
            if (const size_t n = utf8_sequence_at(s, i)) {
                i += n;
                continue;
            }
        }
        out.append(s.data() + run, i - run);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += HEX[c >> 4];
                out += HEX[c & 0xF];
            } else {
                // Text that is not UTF-8 would make the whole file unreadable on the next
                // start; only the broken byte is given up.
                out += REPLACEMENT;
            }
        }
        run = ++i;
    }
    out.append(s.data() + run, s.size() - run);
    out += '"';
}

template <typename T> void write_integer(std::string& out, T v) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

void write_scalar(std::string& out, const Json& v) {
    switch (v.type()) {
    case Json::value_t::boolean:
        out += *v.get_ptr<const Json::boolean_t*>() ? "true" : "false";
        break;
    case Json::value_t::number_integer:
        write_integer(out, *v.get_ptr<const Json::number_integer_t*>());
        break;
    case Json::value_t::number_unsigned:
        write_integer(out, *v.get_ptr<const Json::number_unsigned_t*>());
        break;
    case Json::value_t::number_float:
        // The shortest text that reads back as the same double; JSON has no word for a
        // non-finite value, which no parsed file can hold anyway.
        out += std::isfinite(*v.get_ptr<const Json::number_float_t*>()) ? v.dump() : "null";
        break;
    case Json::value_t::string:
        write_string(out, *v.get_ptr<const Json::string_t*>());
        break;
    default:
        out += "null";
        break;
    }
}

void new_line(std::string& out, size_t level) {
    out += "\r\n";
    out.append(level * 2, ' ');
}

// Builds the value from parser events without recursion. Values that cannot be held as
// written are repaired the way common JSON readers do, and the repair is reported: an
// integer beyond 64 bits becomes the nearest double, a key given twice keeps its first
// place and takes its last value.
class Builder {
public:
    Json root;
    bool repaired = false;

    bool null() { return add(nullptr); }
    bool boolean(bool v) { return add(v); }
    bool number_integer(Json::number_integer_t v) { return add(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return add(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& raw) {
        // An integer literal only lands here when it does not fit 64 bits.
        if (raw.find_first_of(".eE") == std::string::npos) {
            repaired = true;
        }
        return add(v);
    }
    bool string(Json::string_t& v) { return add(std::move(v)); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(Json::string_t& k) {
        Level& level = _levels.back();
        auto& members = level.node->get_ref<Json::object_t&>();
        if (!level.seen && members.size() >= LINEAR_KEYS) {
            level.seen = std::make_unique<std::unordered_map<std::string, size_t>>();
            for (size_t i = 0; i < members.size(); ++i) {
                level.seen->emplace((members.begin() + static_cast<std::ptrdiff_t>(i))->first, i);
            }
        }
        size_t earlier = members.size();
        if (level.seen) {
            const auto [it, fresh] = level.seen->emplace(k, members.size());
            earlier = fresh ? members.size() : it->second;
        } else {
            const auto it = members.find(k);
            earlier = static_cast<size_t>(it - members.begin());
        }
        if (earlier != members.size()) {
            // The value that follows replaces the earlier one in its place.
            _again = &(members.begin() + static_cast<std::ptrdiff_t>(earlier))->second;
            repaired = true;
        }
        _key = std::move(k);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        return false;
    }

private:
    static constexpr size_t LINEAR_KEYS = 16;
    struct Level {
        Json* node;
        // Key -> place among the members, only for large objects.
        std::unique_ptr<std::unordered_map<std::string, size_t>> seen;
    };

    template <typename V> Json* place(V&& v) {
        if (_levels.empty()) {
            root = Json(std::forward<V>(v));
            return &root;
        }
        if (_again) {
            Json* slot = std::exchange(_again, nullptr);
            *slot = Json(std::forward<V>(v));
            return slot;
        }
        Json& parent = *_levels.back().node;
        if (parent.is_array()) {
            auto& items = parent.get_ref<Json::array_t&>();
            items.emplace_back(std::forward<V>(v));
            return &items.back();
        }
        // Appended directly: the map's own insertion searches every member again.
        auto& members = parent.get_ref<Json::object_t&>();
        if (members.size() == members.capacity()) {
            // Members hold their key const, so a growing vector would copy every value,
            // a long list among them; moved here by hand, only the keys are copied.
            Json::object_t grown;
            grown.reserve(std::max<std::size_t>(4, 2 * members.size()));
            for (auto& m : members)
                grown.emplace_back(m.first, std::move(m.second));
            members.swap(grown);
        }
        members.emplace_back(std::move(_key), Json(std::forward<V>(v)));
        return &members.back().second;
    }
    template <typename V> bool add(V&& v) {
        place(std::forward<V>(v));
        return true;
    }
    bool open(Json&& container) {
        if (_levels.size() >= static_cast<size_t>(MAX_NESTING)) {
            return false;
        }
        Json* node = place(std::move(container));
        _levels.push_back({node, nullptr});
        return true;
    }
    bool close() {
        _levels.pop_back();
        return true;
    }

    std::vector<Level> _levels; // the open containers; a parent never grows while a child is open
    std::string _key;
    Json* _again = nullptr; // the member whose key came again, until its new value is placed
};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The code unit of the escape "\uXXXX" at `i`, or -1 when there is none.
long escaped_unit(std::string_view s, size_t i) {
    if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') {
        return -1;
    }
    long unit = 0;
    for (size_t k = i + 2; k < i + 6; ++k) {
        const int d = hex_digit(s[k]);
        if (d < 0) {
            return -1;
        }
        unit = unit * 16 + d;
    }
    return unit;
}

// Escapes of surrogates that do not form a pair, rewritten as "\ufffd" (U+FFFD), which
// is what they stand for to readers that take them; empty when there is none. Every
// backslash of JSON text starts an escape inside a string, so stepping from one escape to
// the next finds them all; backslashes outside strings make the text unreadable either way.
std::optional<std::string> without_lone_surrogates(std::string_view text) {
    std::optional<std::string> mended;
    const auto mend = [&](size_t at) {
        if (!mended) {
            mended.emplace(text);
        }
        mended->replace(at + 2, 4, "fffd");
    };
    for (size_t i = text.find('\\'); i != std::string_view::npos; i = text.find('\\', i)) {
        const long unit = escaped_unit(text, i);
        if (unit < 0xD800 || unit > 0xDFFF) {
            i += 2; // any other escape, "\\" included
            continue;
        }
        const long next = unit <= 0xDBFF ? escaped_unit(text, i + 6) : -1;
        if (next >= 0xDC00 && next <= 0xDFFF) {
            i += 12; // a pair
            continue;
        }
        mend(i);
        i += 6;
    }
    return mended;
}

// Writes `value` as if it stood `level` levels deep, without recursion.
void write_value(std::string& out, const Json& value, size_t level) {
    struct Frame {
        const Json::object_t* members; // exactly one of the two is set
        const Json::array_t* items;
        size_t next;
    };
    std::vector<Frame> open;
    // Writes a scalar or an empty container whole; opens anything else.
    const auto begin_value = [&](const Json& v) {
        if (const auto* object = v.get_ptr<const Json::object_t*>()) {
            const auto& members = *object;
            if (members.empty()) {
                out += "{}";
            } else {
                out += '{';
                open.push_back({&members, nullptr, 0});
            }
        } else if (const auto* array = v.get_ptr<const Json::array_t*>()) {
            const auto& items = *array;
            if (items.empty()) {
                out += "[]";
            } else {
                out += '[';
                open.push_back({nullptr, &items, 0});
            }
        } else {
            write_scalar(out, v);
        }
    };
    begin_value(value);
    while (!open.empty()) {
        Frame& frame = open.back();
        const size_t size = frame.members ? frame.members->size() : frame.items->size();
        if (frame.next == size) {
            const char close = frame.members ? '}' : ']';
            open.pop_back();
            new_line(out, level + open.size());
            out += close;
            continue;
        }
        if (frame.next != 0) {
            out += ',';
        }
        new_line(out, level + open.size());
        const size_t index = frame.next++;
        if (frame.members) {
            const auto& member = *(frame.members->begin() + static_cast<std::ptrdiff_t>(index));
            write_string(out, member.first);
            out += ": ";
            begin_value(member.second); // may grow `open`; `frame` is not used past here
        } else {
            begin_value((*frame.items)[index]);
        }
    }
}

} // namespace

std::string to_stored_text(const Json& value) {
    std::string out;
    write_value(out, value, 0);
    return out;
}

std::string to_stored_text(const std::list<Json>& values) {
    std::string out;
    append_stored_text(out, values);
    return out;
}

void append_stored_text(std::string& out, const std::list<Json>& values) {
    if (values.empty()) {
        out += "[]";
        return;
    }
    out += '[';
    for (const Json& v : values) {
        if (&v != &values.front()) {
            out += ',';
        }
        new_line(out, 1);
        write_value(out, v, 1);
    }
    new_line(out, 0);
    out += ']';
}

std::optional<Json> parse_stored_text(std::string_view text, bool* repaired) {
    if (repaired) {
        *repaired = false;
    }
    // Editors on Windows put a byte-order mark before UTF-8; the file is still this
    // program's text, and refusing it would hand a hand-edited file to the backup.
    if (text.substr(0, BOM.size()) == BOM) {
        text.remove_prefix(BOM.size());
    }
    try {
        // Each step reads what the one before gave; any of them makes the read a repair.
        bool mended = false;
        std::string decoded;
        if (std::optional<std::string> wide = utf16_text(text)) {
            decoded = std::move(*wide);
            text = decoded;
            mended = true;
        } else if (!is_utf8(text)) {
            decoded = as_utf8(text);
            text = decoded;
            mended = true;
        }
        const std::optional<std::string> paired = without_lone_surrogates(text);
        if (paired) {
            text = *paired;
        }
        // Text that parses as it is needs no mending; a raw NUL could pass for the end of
        // the input, so text holding one is mended first.
        Builder builder;
        bool parsed = text.find('\0') == std::string_view::npos &&
                      Json::sax_parse(text.data(), text.data() + text.size(), &builder);
        std::string json;
        if (!parsed) {
            std::optional<std::string> m = mended_json(text);
            if (!m) {
                return std::nullopt;
            }
            json = std::move(*m);
            text = json;
            mended = true;
            builder = Builder();
            parsed = Json::sax_parse(text.data(), text.data() + text.size(), &builder);
        }
        if (!parsed) {
            return std::nullopt;
        }
        if (repaired) {
            *repaired = builder.repaired || mended || paired.has_value();
        }
        return std::move(builder.root);
    } catch (const std::exception&) {
        return std::nullopt; // out of memory on a giant file: unreadable like any other
    }
}

std::optional<std::string> read_stored_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes;
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        bytes.append(buf, static_cast<size_t>(in.gcount()));
    }
    if (in.bad()) {
        return std::nullopt; // a folder of that name, or a read error
    }
    return bytes;
}

std::optional<Json> read_stored_file(const std::filesystem::path& path, Reading* how) {
    return parse_stored_file(read_stored_bytes(path), path, how);
}

std::optional<Json> parse_stored_file(const std::optional<std::string>& bytes,
                                      const std::filesystem::path& path, Reading* how) {
    bool repaired = false;
    std::optional<Json> value = bytes ? parse_stored_text(*bytes, &repaired) : std::nullopt;
    if (how) {
        std::error_code ec;
        if (value) {
            *how = repaired ? Reading::repaired : Reading::faithful;
        } else {
            *how =
                bytes || std::filesystem::exists(path, ec) ? Reading::unreadable : Reading::missing;
        }
    }
    return value;
}

} // namespace pindrel
