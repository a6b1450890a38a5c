// A typed key in a note's text: the key press and release through the body editor and
// the repaint of what it shows, in notes of 10 k, 300 k and 2 M characters, each as one
// line of words, one unbroken word and many lines of words; and 50 MB of lines, the text
// of the plain editor (long_body_editor.h). The caret is at the start, where a note
// opens. Target: every key under 16 ms (a frame), whatever the size. The save that
// follows a pause in the typing is not a key's cost.
#include "core/store/stored_text.h"
#include "one_note_app.h"
#include "probes.h"
#include "ui/app/app.h"
#include "ui/note/note_parts.h"
#include "ui/note/note_window.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>

namespace {

using namespace pindrel;

enum Shape : int { words_line, unbroken_line, many_lines };

std::string text_of(std::int64_t chars, Shape shape) {
    if (shape == unbroken_line)
        return std::string(static_cast<std::size_t>(chars), 'x');
    const std::string words = "Buy milk and bread, then call the plumber about the tap ";
    const char end = shape == many_lines ? '\n' : ' ';
    std::string text;
    text.reserve(static_cast<std::size_t>(chars) + 100);
    for (int i = 0; static_cast<std::int64_t>(text.size()) < chars; ++i)
        text += words + std::to_string(i) + end;
    text.resize(static_cast<std::size_t>(chars));
    return text;
}

// An application with one text note holding `text`, 340 x 380, shown, laid out and with
// all of its text in its editor, which has the focus.
class TextNote {
public:
    explicit TextNote(const std::string& text)
        : _one(Json{{"id", 1},
                    {"text", text},
                    {"todos", Json::array()},
                    {"mode", "note"},
                    {"style", "skeuo"},
                    {"color", "yellow"},
                    {"w", 340},
                    {"h", 380}}) {
        NoteWindow& note = _one.note();
        _editor = note.window()->findChild<QAbstractScrollArea*>(QLatin1String(part::BODY_EDITOR));
        while (probe(note).first_layout_pending() || still_filling())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        note.window()->activateWindow();
        _editor->setFocus();
        QCoreApplication::processEvents();
    }
    QAbstractScrollArea& editor() { return *_editor; }
    // The characters of the editor's text, to prove the keys went in.
    qsizetype length() const {
        if (const auto* rich = qobject_cast<QTextEdit*>(_editor))
            return rich->document()->characterCount();
        return static_cast<QPlainTextEdit*>(_editor)->document()->characterCount();
    }

private:
    bool still_filling() const {
        const auto* plain = qobject_cast<QPlainTextEdit*>(_editor);
        return plain && plain->isReadOnly();
    }

    OneNoteApp _one;
    QAbstractScrollArea* _editor = nullptr;
};

void type_key(QAbstractScrollArea& editor) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(&editor, &press);
    QApplication::sendEvent(&editor, &release);
    editor.viewport()->repaint();
}

void BM_TypedKey(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(1));
    TextNote note(text_of(state.range(0), shape));
    const qsizetype before = note.length();
    for (auto _ : state)
        type_key(note.editor());
    if (note.length() != before + static_cast<qsizetype>(state.iterations()))
        state.SkipWithError("the keys did not all reach the text");
    state.SetComplexityN(state.range(0));
    state.SetLabel(shape == words_line      ? "one line of words"
                   : shape == unbroken_line ? "one unbroken word"
                                            : "many lines");
}
BENCHMARK(BM_TypedKey)
    ->ArgsProduct({{10'000, 300'000, 2'000'000}, {words_line, unbroken_line, many_lines}})
    ->Args({50'000'000, many_lines})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
