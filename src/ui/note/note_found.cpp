// A note found in the notes list: in front, marked for a moment, its match selected.
#include "core/store/note_mode.h"
#include "core/store/record_fields.h"
#include "ui/note/body_editor.h"
#include "ui/note/note_window.h"
#include "ui/todo/todo_canvas.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QVariantAnimation>
#include <algorithm>
#include <string>

namespace pindrel {

namespace {

constexpr int MARK_MS = 450;

// The UTF-16 position of byte `at` of the UTF-8 `text`.
int utf16_at(const std::string& text, std::size_t at) {
    return static_cast<int>(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(std::min(at, text.size()))).size());
}

} // namespace

void NoteWindow::show_found(std::optional<TextMatch::Span> match) {
    if (!_live)
        return;
    bring_forward();
    // Fades in from half its opacity, so that the eye finds it among the windows.
    if (_found_mark)
        _found_mark->deleteLater();
    auto* mark = new QVariantAnimation(this);
    mark->setDuration(MARK_MS);
    const double full = _window->windowOpacity();
    mark->setStartValue(full * 0.45);
    mark->setEndValue(full);
    connect(mark, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (_live)
            _window->setWindowOpacity(v.toDouble());
    });
    connect(mark, &QVariantAnimation::finished, this, [this] {
        if (_live)
            _apply_alpha();
    });
    _found_mark = mark;
    mark->start(QAbstractAnimation::DeleteWhenStopped);

    if (mode_of(_record) == NoteMode::todo) {
        _list().setFocus(Qt::OtherFocusReason);
        return;
    }
    _body_editor->setFocus(Qt::OtherFocusReason);
    if (!match)
        return;
    _collect_text(); // positions in the text as it is shown
    const std::string text = record_string(_record, "text", "");
    QTextCursor cursor(_body_document);
    cursor.setPosition(utf16_at(text, match->begin));
    cursor.setPosition(utf16_at(text, match->end), QTextCursor::KeepAnchor);
    // The body is a rich editor, or a plain one for a text beyond the rich one's reach.
    if (auto* rich = qobject_cast<QTextEdit*>(_body_editor)) {
        rich->setTextCursor(cursor);
        rich->ensureCursorVisible();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(_body_editor)) {
        plain->setTextCursor(cursor);
        plain->ensureCursorVisible();
    }
}

} // namespace pindrel
