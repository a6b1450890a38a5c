#pragma once
// The editor of a note whose text is more than a QTextEdit can hold: QTextDocumentLayout
// places every line at a pixel height in 26.6 fixed point, and past about 2^25 pixels
// (some 800 k lines of a 50 MB text) its background layout runs for minutes in steps of
// seconds, the event loop starved. QPlainTextEdit lays out only the blocks in view and
// places them by line, so its cost stays with what is shown; it draws no space between
// paragraphs, which a text of that size can spare.
//
// Building the document is the rest of the cost (about 1.8 s for 50 MB), so the text goes
// in in steps, each a turn of the event loop: the window shows at once and a request to
// end is answered between steps. Until the last step the editor is read-only, so its
// text is the note's stored text throughout.
#include <QPlainTextEdit>
#include <QString>
#include <QTimer>

namespace pindrel {

class LongBodyEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    // Whether `text` is beyond what the rich editor (body_editor.h) holds: counted in
    // characters and line breaks, whose sum bounds its lines at any width.
    static bool needed_for(QStringView text);

    explicit LongBodyEditor(QWidget* parent);
    // Starts putting `text` in, as loading does: no edit, with the line breaking it needs.
    void fill(const QString& text);
    // Whether part of the text is still to come in.
    bool filling() const { return _next < _text.size(); }

signals:
    void focus_changed(bool has_focus);
    void key_released();
    // The last step put the rest of the text in: from now on the editor takes edits.
    void filled();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void _fill_step();

    QString _text;
    qsizetype _next = 0; // where the next step starts in _text
    QTimer _step;
};

} // namespace pindrel
