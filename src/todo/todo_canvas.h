#pragma once
// The scrollable, self-drawn checklist of a note in to-do mode.
#include <QAbstractScrollArea>

namespace pindrel {

class NoteWindow;

class TodoCanvas : public QAbstractScrollArea {
    Q_OBJECT
public:
    TodoCanvas(NoteWindow& note, QWidget* parent);

    // Rebuilds the rows from the note's "todos".
    void redraw();
    void set_background(const QColor& colour);
    NoteWindow& note() const { return _note; }

private:
    NoteWindow& _note;
};

} // namespace pindrel
