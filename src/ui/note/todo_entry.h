#pragma once
// The input line under a note's to-do list: flat, with a 1-pixel ring that takes one
// colour without focus and another with it.
#include <QColor>
#include <QLineEdit>

namespace pindrel {

class TodoEntry : public QLineEdit {
    Q_OBJECT
public:
    explicit TodoEntry(QWidget* parent);

    void set_ring_colours(const QColor& idle, const QColor& focused);
    QColor ring_colour() const { return hasFocus() ? _ring_focused : _ring_idle; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QColor _ring_idle;
    QColor _ring_focused;
};

} // namespace pindrel
