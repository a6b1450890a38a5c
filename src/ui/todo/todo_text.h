#pragma once
// To-do text is one line: a row draws it on one line, so a pasted line break would run
// the words together.
#include <QString>

namespace pindrel {

// Every line break (CR LF counts as one) becomes a single space.
inline QString one_line(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // the line feed that follows stands for both
        const bool line_break = c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' ||
                                c == QChar(0x85) || c == QChar::LineSeparator ||
                                c == QChar::ParagraphSeparator;
        out.append(line_break ? QChar(u' ') : c);
    }
    return out;
}

} // namespace pindrel
