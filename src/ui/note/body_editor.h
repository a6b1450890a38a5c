#pragma once
// The editor of a text note's body: a plain QTextEdit that tells its note when it takes
// or loses the focus (the card's focus ring) and when a key is let go (a save is due).
#include <QTextEdit>

namespace pindrel {

class BodyEditor : public QTextEdit {
    Q_OBJECT
public:
    explicit BodyEditor(QWidget* parent);

signals:
    void focus_changed(bool has_focus);
    void key_released();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

} // namespace pindrel
