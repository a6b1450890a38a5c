#pragma once
// Text as the notes search compares it: decoded from UTF-8, each code point folded by
// simple case folding, compatibility and canonical decomposition (NFKD) and 繁體 to
// 简体, and Han characters with their Mandarin readings.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pindrel {

// The code point at `pos` of UTF-8 `text`, advancing `pos` past it. A byte that does not
// begin a well-formed sequence (overlong, surrogate, beyond U+10FFFF, cut short) is
// consumed alone and read as `invalid`.
char32_t next_code_point(std::string_view text, std::size_t& pos, char32_t invalid);

// Stand-ins for broken bytes, outside Unicode and different for text and query, so that
// broken bytes never match anything.
constexpr char32_t invalid_in_text = 0xFFFFFFFE;
constexpr char32_t invalid_in_query = 0xFFFFFFFF;

// The readings of one character: toneless pinyin, ü written as v, each once.
class Readings {
public:
    Readings() = default;
    explicit Readings(std::uint16_t set) : _set(set) {}

    std::size_t size() const;
    bool empty() const { return _set == 0; }
    std::string_view operator[](std::size_t i) const;

private:
    std::uint16_t _set = 0;
};

// Appends what `c` folds to to `out` and gives its readings.
Readings fold_code_point(char32_t c, std::u32string& out);

Readings readings_of(char32_t c);

// One character of a text: its bytes in the UTF-8, what it folds to in the folded text,
// and its readings.
struct FoldedChar {
    std::size_t byte_begin = 0, byte_end = 0;
    std::size_t fold_begin = 0, fold_end = 0;
    Readings readings;
};

// Folds UTF-8 `text` into `folded`, one entry of `chars` for each of its characters (a
// broken byte counts as one). Both are cleared first, so their storage can be reused.
void fold_text(std::string_view text, std::u32string& folded, std::vector<FoldedChar>& chars);

// The folded form of UTF-8 `text`; broken bytes become `invalid`.
std::u32string folded(std::string_view text, char32_t invalid = invalid_in_text);

} // namespace pindrel
