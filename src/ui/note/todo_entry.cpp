/*
 * Paints a ring over the plain line edit, picking its colour from hasFocus() at each paint.
 */
#include "ui/note/todo_entry.h"

#include <QPainter>

namespace pindrel {

TodoEntry::TodoEntry(QWidget* parent) : QLineEdit(parent) {
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setTextMargins(6, 0, 6, 0);
}

void TodoEntry::set_ring_colours(const QColor& idle, const QColor& focused) {
    _ring_idle = idle;
    _ring_focused = focused;
    update();
}

void TodoEntry::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    QPainter p(this);
    p.setPen(QPen(ring_colour(), 1));
    p.setBrush(Qt::NoBrush);
    // A 1-pixel pen reaches one pixel past width and height: a 100 x 30 line needs 99 x 29.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TodoEntry::focusInEvent(QFocusEvent* event) {
    // Sent first, so directly connected slots run before QLineEdit handles the event.
    emit focus_entered();
    QLineEdit::focusInEvent(event);
    update(); // the ring changes colour
}

void TodoEntry::focusOutEvent(QFocusEvent* event) {
    emit focus_left();
    QLineEdit::focusOutEvent(event);
    update();
}

} // namespace pindrel
