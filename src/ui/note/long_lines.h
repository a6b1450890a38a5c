#pragma once
// Where a note's text needs another line breaking. Qt's line breaking at word
// boundaries looks, for every line it lays out, for the end of the word it is in, so a
// word of n characters costs it about n * n / (characters a line holds): a line of 300 k
// characters without a space took seconds. Such a text breaks its lines anywhere.
#include <QStringView>
#include <QTextOption>

namespace pindrel {

// Runs longer than this take the anywhere breaking; no word of a language is that long.
inline constexpr qsizetype LONGEST_WORD = 1000;

// Whether `text` holds more than LONGEST_WORD characters in a row with no chance to break
// a line between words: no white space, and no character of a script that breaks between
// any two (CJK and beyond, U+2E80 up). Errs towards yes: a run Qt could break
// elsewhere (after hyphens, say) counts as unbroken too.
bool has_overlong_word(QStringView text);

// How the body of a note holding `text` breaks its lines: at word boundaries (a word
// longer than a line anywhere), or anywhere when the text holds an overlong word.
QTextOption::WrapMode wrap_mode_for(QStringView text);

} // namespace pindrel
