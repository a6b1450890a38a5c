#include "ui/todo/inline_editor.h"

#include <QPainter>
#include <QPalette>

namespace pindrel {

InlineEditor::InlineEditor(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // Its own menu would take the focus, and losing the focus commits the edit.
    setContextMenuPolicy(Qt::NoContextMenu);
    setTextMargins(3, 2, 3, 2);
}

void InlineEditor::set_colours(const QColor& background, const QColor& text, const QColor& ring) {
    QPalette p = palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::Text, text); // also the insertion cursor
    setPalette(p);
    _ring = ring;
    update();
}

void InlineEditor::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter p(this);
    p.setPen(QPen(_ring, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace pindrel
