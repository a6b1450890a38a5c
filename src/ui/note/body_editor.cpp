#include "ui/note/body_editor.h"

#include "ui/note/note_parts.h"

namespace pindrel {

BodyEditor::BodyEditor(QWidget* parent) : QTextEdit(parent) {
    setObjectName(QLatin1String(part::BODY_EDITOR));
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
