/*
 * Decodes UTF-8 and folds it one code point at a time, taking fold results and readings from
 * shared tables. One character may fold to several code points, so fold_text records both its byte
 * range and its range in the folded string, which lets a match be carried back to the original
 * bytes. The query side uses folded, which runs the same folding without keeping ranges.
 */
#include "core/search/unicode_fold.h"

#include "core/search/unicode_tables.h"

namespace pindrel {

namespace {

constexpr char32_t hangul_first = 0xAC00, hangul_count = 11172;

bool continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

std::uint16_t info_of(char32_t c) {
    if (c > 0x10FFFF)
        return 0;
    const auto& t = unicode_tables::tables();
    constexpr int bits = unicode_tables::page_bits;
    const std::uint32_t block = t.char_pages[c >> bits];
    return t.char_blocks[block << bits | (c & ((1u << bits) - 1))];
}

} // namespace

// `pos` must be below the text's size. Each call advances it by at least one byte, which is what
// ends the callers' loops.
char32_t next_code_point(std::string_view text, std::size_t& pos, char32_t invalid) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(pos);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    std::size_t length = 0;
    char32_t c = 0, least = 0;
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms and those above 0xF4 lie beyond
    // Unicode, so they leave `length` at 0.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, c = b0 & 0x1F, least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, c = b0 & 0x0F, least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, c = b0 & 0x07, least = 0x10000;
    }
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return invalid;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (!continuation(byte(pos + i))) {
            // Only the lead byte is consumed, so the byte that broke the sequence can still begin
            // a character of its own.
            ++pos;
            return invalid;
        }
        c = c << 6 | (byte(pos + i) & 0x3F);
    }
    // `least` is the smallest value that needs this length: E0 80 80 decodes to 0, below 0x800,
    // and is refused as overlong.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return invalid;
    }
    pos += length;
    return c;
}

std::size_t Readings::size() const {
    return unicode_tables::tables().reading_sets[_set] & 0xF;
}

std::string_view Readings::operator[](std::size_t i) const {
    const auto& t = unicode_tables::tables();
    // A set packs its offset above a 4-bit count, and a syllable its offset above a 3-bit length:
    // 0x53 means 3 letters from offset 10. The view points into the table and is not
    // null-terminated.
    const std::uint16_t syllable = t.reading_items[(t.reading_sets[_set] >> 4) + i];
    const std::uint16_t at = t.syllable_at[syllable];
    return {t.syllable_text + (at >> 3), static_cast<std::size_t>(at & 0x7)};
}

Readings fold_code_point(char32_t c, std::u32string& out) {
    if (c < 0x80) {
        out += (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
        return {};
    }
    if (c >= hangul_first && c < hangul_first + hangul_count) {
        // Hangul syllables split into their jamo by arithmetic rather than by table.
        const char32_t index = c - hangul_first;
        // 588 is 21 vowels times 28 endings, where ending 0 means none. U+AC01 has index 1 and
        // gives U+1100, U+1161 and U+11A8.
        out += 0x1100 + index / 588;
        out += 0x1161 + index % 588 / 28;
        if (index % 28 != 0)
            out += 0x11A7 + index % 28;
        return {};
    }
    const std::uint16_t info = info_of(c);
    const auto& t = unicode_tables::tables();
    const char32_t entry = t.fold_entries[t.info_fold[info]];
    // Index 0 means the character folds to itself, so it is tested before `entry` is looked at. A
    // packed entry such as 0x80000043 stands for 3 code points from offset 2 of the pool.
    if (t.info_fold[info] == 0)
        out += c;
    else if ((entry & 0x80000000) == 0)
        out += entry;
    else
        out.append(t.fold_pool + ((entry & 0x7FFFFFFF) >> 5), entry & 0x1F);
    return Readings(t.info_reading[info]);
}

Readings readings_of(char32_t c) {
    const std::uint16_t info = info_of(c);
    return Readings(unicode_tables::tables().info_reading[info]);
}

void fold_text(std::string_view text, std::u32string& folded, std::vector<FoldedChar>& chars) {
    folded.clear();
    chars.clear();
    for (std::size_t pos = 0; pos < text.size();) {
        FoldedChar c;
        c.byte_begin = pos;
        c.fold_begin = folded.size();
        c.readings = fold_code_point(next_code_point(text, pos, invalid_in_text), folded);
        c.byte_end = pos;
        c.fold_end = folded.size();
        chars.push_back(c);
    }
}

std::u32string folded(std::string_view text, char32_t invalid) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();)
        fold_code_point(next_code_point(text, pos, invalid), out);
    return out;
}

} // namespace pindrel
