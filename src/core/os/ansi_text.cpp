#include "core/os/ansi_text.h"
#include "core/os/utf8.h"

#include <array>
#include <cstdint>

namespace pindrel::platform {

namespace {

constexpr unsigned CP1252 = 1252;
constexpr unsigned GB18030 = 54936;
constexpr char32_t NONE = 0xFFFD;

// cp1252's characters for 0x80..0x9F; the rest of its upper half is Latin-1. Kept here
// rather than asked of the system: Windows gives its five unassigned bytes C1 controls,
// iconv refuses them, and both systems must read a file alike.
constexpr std::array<char32_t, 32> CP1252_HIGH = {
    0x20AC, NONE,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, NONE,   0x017D, NONE,   NONE,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, NONE,   0x017E, 0x0178,
};

// cp1252 text; with `strict`, nullopt at the first unassigned byte instead of U+FFFD.
std::optional<std::string> cp1252_text(std::string_view bytes, bool strict) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        const char32_t c = byte >= 0x80 && byte < 0xA0 ? CP1252_HIGH[byte - 0x80] : byte;
        if (c == NONE && strict) {
            return std::nullopt;
        }
        append_utf8(out, c);
    }
    return out;
}

std::optional<std::string> strict_text(std::string_view bytes, unsigned code_page) {
    return code_page == CP1252 ? cp1252_text(bytes, true) : code_page_text(bytes, code_page);
}

} // namespace

std::string ansi_text(std::string_view bytes, unsigned code_page) {
    if (code_page != 0) {
        if (std::optional<std::string> text = strict_text(bytes, code_page)) {
            return std::move(*text);
        }
    }
    if (code_page != GB18030) {
        if (std::optional<std::string> text = code_page_text(bytes, GB18030)) {
            return std::move(*text);
        }
    }
    return *cp1252_text(bytes, false);
}

} // namespace pindrel::platform
