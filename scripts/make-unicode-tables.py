#!/usr/bin/env python3
"""Writes the notes search's Unicode tables as one C++ source file.

From the Unicode Character Database that Debian's unicode-data ships:
  UnicodeData.txt     decompositions, canonical and compatibility, applied recursively
                      (NFKD, so full-width, half-width and ligature forms meet their
                      plain ones); Hangul syllables split by arithmetic at run time
  CaseFolding.txt     simple case folding (status C and S)
  Unihan_Variants     kSimplifiedVariant and kTraditionalVariant: 繁體 folds to 简体
  Unihan_Readings     kMandarin, kHanyuPinyin, kXHC1983 and kTGHZ2013: every Mandarin
                      reading of a character, without tones, ü written as v

Each code point folds to a sequence of code points (most to themselves, which the table
leaves out); each Han character has a set of readings. A two-level table over pages of
code points, identical pages shared, gives both in two array reads.

Usage: make-unicode-tables.py UNICODE_DIR OUTPUT.cpp
"""
import bz2
import os
import sys
import unicodedata
import zipfile

PAGE_BITS = 8  # as page_bits in unicode_tables.h
PAGE = 1 << PAGE_BITS
PAGES = 0x110000 >> PAGE_BITS
READING_FIELDS = ("kMandarin", "kHanyuPinyin", "kXHC1983", "kTGHZ2013")


def open_unihan(folder, name):
    """Unihan's files come compressed one by one (.bz2) or together (Unihan.zip)."""
    plain = os.path.join(folder, name)
    if os.path.exists(plain):
        return open(plain, encoding="utf-8")
    if os.path.exists(plain + ".bz2"):
        return bz2.open(plain + ".bz2", "rt", encoding="utf-8")
    archive = zipfile.ZipFile(os.path.join(folder, "Unihan.zip"))
    return iter(archive.read(name).decode("utf-8").splitlines())


def unihan_fields(folder, name, wanted):
    for line in open_unihan(folder, name):
        if not line.startswith("U+"):
            continue
        cp, field, value = line.rstrip("\n").split("\t", 2)
        if field in wanted:
            yield int(cp[2:], 16), field, value


def code_points(value):
    """'U+9AD4<kMatthews U+4F53' -> [0x9AD4, 0x4F53]"""
    return [int(item.split("<")[0][2:], 16) for item in value.split()]


def read_decompositions(folder):
    decomp = {}
    with open(os.path.join(folder, "UnicodeData.txt"), encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            if not fields[5]:
                continue
            parts = fields[5].split()
            if parts[0].startswith("<"):
                parts = parts[1:]
            decomp[int(fields[0], 16)] = [int(p, 16) for p in parts]
    return decomp


def read_case_folding(folder):
    folding = {}
    with open(os.path.join(folder, "CaseFolding.txt"), encoding="utf-8") as f:
        for line in f:
            line = line.split("#")[0].strip()
            if not line:
                continue
            cp, status, mapping = [x.strip() for x in line.split(";")[:3]]
            if status in ("C", "S"):
                folding[int(cp, 16)] = int(mapping, 16)
    return folding


def read_simplified(folder):
    """Traditional -> simplified, for every character Unihan relates that way."""
    simplified, traditional = {}, {}
    for cp, field, value in unihan_fields(
        folder, "Unihan_Variants.txt", ("kSimplifiedVariant", "kTraditionalVariant")
    ):
        (simplified if field == "kSimplifiedVariant" else traditional)[cp] = code_points(value)
    fold = {}
    for cp, targets in simplified.items():
        # A character that is its own simplified form as well (乾, 后) stays itself.
        if cp not in targets:
            fold[cp] = targets[0]
    # A traditional form named only from its simplified side folds there too.
    for cp, targets in traditional.items():
        for t in targets:
            if t != cp and t not in simplified and t not in fold:
                fold[t] = cp
    return fold


def toneless(reading):
    """'lǜ' -> 'lv', 'xíng' -> 'xing', 'ê̄' -> 'e', 'ḿ' -> 'm'"""
    out = []
    for ch in unicodedata.normalize("NFD", reading.lower()):
        if ch == "\u0308":  # the diaeresis of ü
            out[-1] = "v"
        elif "a" <= ch <= "z":
            out.append(ch)
    return "".join(out)


def read_readings(folder):
    readings = {}
    for cp, field, value in unihan_fields(folder, "Unihan_Readings.txt", READING_FIELDS):
        found = readings.setdefault(cp, [])
        for item in value.split():
            # kHanyuPinyin, kXHC1983, kTGHZ2013: "page.position,...:reading,reading"
            for r in item.split(":")[-1].split(","):
                r = toneless(r)
                if r and r not in found:
                    found.append(r)
    # Matching tries every reading, so their order is only kept stable.
    return {cp: tuple(sorted(rs)) for cp, rs in readings.items() if rs}


def fold_table(decomp, case_folding, simplified):
    def step(seq):
        out = []
        for cp in seq:
            cp = simplified.get(cp, cp)
            if cp in decomp:
                out.extend(decomp[cp])
            elif cp in case_folding:
                out.append(case_folding[cp])
            else:
                out.append(cp)
        return out

    table = {}
    for cp in set(decomp) | set(case_folding) | set(simplified):
        seq = [cp]
        for _ in range(20):
            nxt = step(seq)
            if nxt == seq:
                break
            seq = nxt
        else:
            raise SystemExit("folding of U+%04X does not settle" % cp)
        if seq != [cp]:
            table[cp] = tuple(seq)
    return table


def two_level(values, name, ctype):
    """values: code point -> small int (0 absent). Pages of 256, identical pages shared."""
    pages = {(0,) * PAGE: 0}
    blocks = [(0,) * PAGE]
    index = []
    for p in range(PAGES):
        block = tuple(values.get((p << PAGE_BITS) | i, 0) for i in range(PAGE))
        if block not in pages:
            pages[block] = len(blocks)
            blocks.append(block)
        index.append(pages[block])
    assert len(blocks) < 0x10000
    text = [array("std::uint16_t", name + "_pages", index)]
    text.append(array(ctype, name + "_blocks", [v for b in blocks for v in b]))
    size = 2 * len(index) + ctype_size(ctype) * PAGE * len(blocks)
    return "".join(text), size


def ctype_size(ctype):
    return {"std::uint16_t": 2, "std::uint32_t": 4, "char32_t": 4, "char": 1}[ctype]


def array(ctype, name, values):
    lines = []
    for i in range(0, len(values), 24):
        lines.append("    " + ",".join(str(v) for v in values[i : i + 24]) + ",")
    return "constexpr %s %s[%d] = {\n%s\n};\n" % (ctype, name, max(1, len(values)), "\n".join(lines) or "    0")


def main():
    folder, output = sys.argv[1], sys.argv[2]
    table = fold_table(read_decompositions(folder), read_case_folding(folder), read_simplified(folder))
    readings = read_readings(folder)

    # Folds: an entry is the one code point a character folds to, or with the top bit set
    # offset << 5 | length of its sequence in the pool.
    pool, entries, entry_of, fold_ids = [], [0], {}, {}
    for cp in sorted(table):
        seq = table[cp]
        if seq not in entry_of:
            entry_of[seq] = len(entries)
            if len(seq) == 1:
                entries.append(seq[0])
            else:
                assert len(seq) < 32
                entries.append(0x80000000 | (len(pool) << 5) | len(seq))
                pool.extend(seq)
        fold_ids[cp] = entry_of[seq]
    assert len(entries) < 0x10000

    # Readings: syllables as strings in one pool; a set is a run of syllable numbers.
    syllables = sorted({r for rs in readings.values() for r in rs})
    syllable_no = {s: i for i, s in enumerate(syllables)}
    syllable_text, syllable_at = [], []
    for s in syllables:
        syllable_at.append(len(syllable_text) << 3 | len(s))
        syllable_text.extend(ord(c) for c in s)
    sets, set_of, set_ids = [0], {}, {}
    set_items = []
    for cp in sorted(readings):
        rs = readings[cp]
        if rs not in set_of:
            set_of[rs] = len(sets)
            sets.append(len(set_items) << 4 | len(rs))
            set_items.extend(syllable_no[r] for r in rs)
        set_ids[cp] = set_of[rs]
    assert len(sets) < 0x10000 and max(len(rs) for rs in readings.values()) < 16
    assert max(len(s) for s in syllables) < 8 and len(syllable_text) < (1 << 13)

    # One entry per code point: which fold and which readings it has, as a pair.
    infos, info_of, info_ids = [(0, 0)], {(0, 0): 0}, {}
    for cp in sorted(set(fold_ids) | set(set_ids)):
        pair = (fold_ids.get(cp, 0), set_ids.get(cp, 0))
        if pair not in info_of:
            info_of[pair] = len(infos)
            infos.append(pair)
        info_ids[cp] = info_of[pair]
    assert len(infos) < 0x10000
    trie_text, trie_size = two_level(info_ids, "char", "std::uint16_t")
    size = (
        trie_size
        + 4 * len(infos)
        + 4 * len(entries)
        + 4 * len(pool)
        + 4 * len(sets)
        + 2 * len(set_items)
        + 2 * len(syllable_at)
        + len(syllable_text)
    )

    with open(output, "w", encoding="utf-8") as out:
        out.write("// Generated by scripts/make-unicode-tables.py from the Unicode Character\n")
        out.write("// Database; do not edit. %d bytes of tables.\n" % size)
        out.write('#include "core/search/unicode_tables.h"\n\n')
        out.write("namespace pindrel::unicode_tables {\n\n")
        out.write("static_assert(page_bits == %d);\n\nnamespace {\n\n" % PAGE_BITS)
        out.write(trie_text)
        out.write(array("std::uint16_t", "info_fold", [f for f, _ in infos]))
        out.write(array("std::uint16_t", "info_reading", [r for _, r in infos]))
        out.write(array("char32_t", "fold_entries", entries))
        out.write(array("char32_t", "fold_pool", pool))
        out.write(array("std::uint32_t", "reading_sets", sets))
        out.write(array("std::uint16_t", "reading_items", set_items))
        out.write(array("std::uint16_t", "syllable_at", syllable_at))
        out.write(array("char", "syllable_text", syllable_text))
        out.write("\n} // namespace\n\n")
        out.write("const Tables& tables() {\n")
        out.write("    static constexpr Tables t{char_pages,   char_blocks,   info_fold,\n")
        out.write("                              info_reading, fold_entries,  fold_pool,\n")
        out.write("                              reading_sets, reading_items, syllable_at,\n")
        out.write("                              syllable_text};\n")
        out.write("    return t;\n}\n\n")
        out.write("std::size_t table_bytes() { return %d; }\n\n" % size)
        out.write("} // namespace pindrel::unicode_tables\n")
    print("unicode tables: %d folds, %d characters with readings, %d syllables, %d bytes"
          % (len(table), len(readings), len(syllables), size))


if __name__ == "__main__":
    main()
