#include "ui/note/long_body_editor.h"

#include "ui/note/long_lines.h"
#include "ui/note/note_parts.h"

#include <QTextCursor>
#include <QTextDocument>

namespace pindrel {

namespace {

// Beyond this many characters and line breaks together the rich editor's lines could
// reach its height limit: 2 M lines of the smallest text would at 16 px.
constexpr qsizetype MOST_FOR_RICH_EDITOR = 4'000'000;
// A step of the filling: some 40 ms of building the document.
constexpr qsizetype STEP_CHARS = 1'000'000;

} // namespace

bool LongBodyEditor::needed_for(QStringView text) {
    return text.size() + text.count(QLatin1Char('\n')) > MOST_FOR_RICH_EDITOR;
}

LongBodyEditor::LongBodyEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(QLatin1String(part::BODY_EDITOR));
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    _step.setInterval(0);
    connect(&_step, &QTimer::timeout, this, &LongBodyEditor::_fill_step);
}

void LongBodyEditor::fill(const QString& text) {
    setWordWrapMode(wrap_mode_for(text));
    setReadOnly(true);
    document()->setUndoRedoEnabled(false);
    _text = text;
    _next = 0;
    clear();
    _fill_step();
}

void LongBodyEditor::_fill_step() {
    // A step ends after a line break where there is one, so that no block is laid out
    // twice for two halves of it.
    qsizetype end = std::min(_next + STEP_CHARS, _text.size());
    if (end < _text.size()) {
        const qsizetype line_end = _text.indexOf(QLatin1Char('\n'), end);
        end = line_end < 0 ? _text.size() : line_end + 1;
    }
    QTextCursor at_end(document());
    at_end.movePosition(QTextCursor::End);
    at_end.insertText(QStringView(_text).sliced(_next, end - _next).toString());
    _next = end;
    if (filling()) {
        _step.start();
        return;
    }
    _text.clear();
    _next = 0;
    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(true);
    doc->clearUndoRedoStacks();
    doc->setModified(false);
    moveCursor(QTextCursor::Start);
    setReadOnly(false);
    emit filled();
}

void LongBodyEditor::focusInEvent(QFocusEvent* event) {
    emit focus_changed(true);
    QPlainTextEdit::focusInEvent(event);
}

void LongBodyEditor::focusOutEvent(QFocusEvent* event) {
    emit focus_changed(false);
    QPlainTextEdit::focusOutEvent(event);
}

void LongBodyEditor::keyReleaseEvent(QKeyEvent* event) {
    emit key_released();
    QPlainTextEdit::keyReleaseEvent(event);
}

} // namespace pindrel
