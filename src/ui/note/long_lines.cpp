/*
 * Counts each unbroken run in a single pass and derives the wrap mode from the result.
 */
#include "ui/note/long_lines.h"

namespace pindrel {

bool has_overlong_word(QStringView text) {
    qsizetype run = 0;
    for (const QChar c : text) {
        if (c.isSpace() || c.unicode() >= 0x2E80) {
            run = 0;
        } else if (++run > LONGEST_WORD) {
            // Reached at a run's 1001st character; exactly 1000 still pass.
            return true;
        }
    }
    return false;
}

QTextOption::WrapMode wrap_mode_for(QStringView text) {
    return has_overlong_word(text) ? QTextOption::WrapAnywhere
                                   : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

} // namespace pindrel
