#pragma once
// The single-line editor that opens over a to-do row: flat, with a 1-pixel ring that
// keeps its colour with and without focus.
#include <QColor>
#include <QLineEdit>

namespace pindrel {

class InlineEditor : public QLineEdit {
    Q_OBJECT
public:
    explicit InlineEditor(QWidget* parent);

    void set_colours(const QColor& background, const QColor& text, const QColor& ring);
    QColor ring_colour() const { return _ring; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor _ring;
};

} // namespace pindrel
