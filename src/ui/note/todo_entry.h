#pragma once
// The input line under a note's to-do list: flat, with a 1-pixel ring that takes one
// colour without focus and another with it. It tells its note when it takes or loses the
// focus, where the prompt goes and comes back.
#include <QColor>
#include <QLineEdit>

namespace pindrel {

class TodoEntry : public QLineEdit {
    Q_OBJECT
public:
    // What the line shows while it holds nothing and has no focus.
    static constexpr const char* PROMPT = "＋ 添加待办，回车确认";

    explicit TodoEntry(QWidget* parent);

    void set_ring_colours(const QColor& idle, const QColor& focused);
    QColor ring_colour() const { return hasFocus() ? _ring_focused : _ring_idle; }

signals:
    void focus_entered();
    void focus_left();

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QColor _ring_idle;
    QColor _ring_focused;
};

} // namespace pindrel
