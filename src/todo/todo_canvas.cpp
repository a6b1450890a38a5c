/*
 * Sets up a frameless scroll area that takes no focus and fills its viewport with one colour.
 */
#include "todo/todo_canvas.h"

#include <QPalette>

namespace pindrel {

TodoCanvas::TodoCanvas(NoteWindow& note, QWidget* parent)
    : QAbstractScrollArea(parent), _note(note) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(true);
}

void TodoCanvas::redraw() {}

void TodoCanvas::set_background(const QColor& colour) {
    QPalette p = viewport()->palette();
    // Both roles get the colour, so the fill is the same whichever one serves as background.
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::Base, colour);
    viewport()->setPalette(p);
    setPalette(p);
}

} // namespace pindrel
