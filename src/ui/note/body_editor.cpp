/*
 * Switches a note's editor to breaking lines anywhere once its text holds an overlong word, and
 * reports focus changes and key releases as signals. fill picks the wrap mode for a whole text,
 * while each later insertion passes through _check_inserted, which can turn WrapAnywhere on but
 * not off again.
 */
#include "ui/note/body_editor.h"

#include "ui/note/long_lines.h"
#include "ui/note/note_parts.h"

#include <QTextBlock>
#include <QTextDocument>

namespace pindrel {

BodyEditor::BodyEditor(QWidget* parent) : QTextEdit(parent) {
    setObjectName(QLatin1String(part::BODY_EDITOR));
    // Qt emits contentsChange before its layout sees the change.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { _check_inserted(position, added); });
}

void BodyEditor::fill(const QString& text) {
    // The mode goes in before the text, so the new text is laid out under the mode chosen for it.
    setWordWrapMode(wrap_mode_for(text));
    setPlainText(text);
}

void BodyEditor::_check_inserted(int position, int added) {
    // A pure deletion adds nothing, and once the mode is on there is nothing left to look for.
    if (added <= 0 || wordWrapMode() == QTextOption::WrapAnywhere)
        return;
    // Whole blocks: a word may have grown on both sides of what came in.
    const QTextDocument* doc = document();
    for (QTextBlock block = doc->findBlock(position);
         block.isValid() && block.position() <= position + added; block = block.next())
        if (has_overlong_word(block.text())) {
            setWordWrapMode(QTextOption::WrapAnywhere);
            return;
        }
}

void BodyEditor::focusInEvent(QFocusEvent* event) {
    emit focus_changed(true);
    QTextEdit::focusInEvent(event);
}

void BodyEditor::focusOutEvent(QFocusEvent* event) {
    emit focus_changed(false);
    QTextEdit::focusOutEvent(event);
}

void BodyEditor::keyReleaseEvent(QKeyEvent* event) {
    emit key_released();
    QTextEdit::keyReleaseEvent(event);
}

} // namespace pindrel
