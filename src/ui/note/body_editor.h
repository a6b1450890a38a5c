#pragma once
// The editor of a text note's body: a plain QTextEdit that tells its note when it takes
// or loses the focus (the card's focus ring) and when a key is let go (a save is due).
// A text with an overlong word breaks its lines anywhere (long_lines.h), from the moment
// such a word is filled in, typed or pasted until the note is opened again.
#include <QTextEdit>

namespace pindrel {

class BodyEditor : public QTextEdit {
    Q_OBJECT
public:
    explicit BodyEditor(QWidget* parent);
    // The text of a note, as loading puts it in: no edit, with the line breaking it needs.
    void fill(const QString& text);

signals:
    void focus_changed(bool has_focus);
    void key_released();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Looks at what an edit put in, before Qt lays it out.
    void _check_inserted(int position, int added);
};

} // namespace pindrel
