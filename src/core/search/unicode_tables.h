#pragma once
// The notes search's Unicode tables, written at build time by scripts/make-unicode-tables.py
// from the Unicode Character Database: constant arrays, so nothing runs at start-up and
// their pages are read in only when a search first touches them.
#include <cstddef>
#include <cstdint>

namespace pindrel::unicode_tables {

// Code points come in pages of 1 << page_bits; identical pages share one block.
constexpr int page_bits = 8;

struct Tables {
    const std::uint16_t* char_pages;   // code point >> page_bits -> block
    const std::uint16_t* char_blocks;  // block << page_bits | low bits -> info
    const std::uint16_t* info_fold;    // info -> fold entry, 0 when it folds to itself
    const std::uint16_t* info_reading; // info -> reading set, 0 when it has none
    // The one code point it folds to, or with the top bit set: offset << 5 | length of
    // its sequence in fold_pool.
    const char32_t* fold_entries;
    const char32_t* fold_pool;
    const std::uint32_t* reading_sets;  // offset << 4 | count in reading_items
    const std::uint16_t* reading_items; // syllable numbers
    const std::uint16_t* syllable_at;   // offset << 3 | length in syllable_text
    const char* syllable_text;          // toneless pinyin, ü written as v
};

const Tables& tables();
// The size of all the arrays above.
std::size_t table_bytes();

} // namespace pindrel::unicode_tables
