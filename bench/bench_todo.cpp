// The to-do list of a note 340 wide (rows 296 wide): a redraw with every row near the
// view drawn anew for 10 to 5000 items (only the rows near the view are drawn, so the
// cost should not grow with the list), and for 10 and 5000 items the steps a user feels:
// one step of a resize of the note, one wheel step and a change of the hovered row.
// Targets: 10 items under 8 ms; resize, wheel and hover steps of 5000 items each under
// 16 ms (a frame).
#include "core/store/stored_text.h"
#include "one_note_app.h"
#include "probes.h"
#include "render/todo/row_renderer.h"
#include "ui/app/app.h"
#include "ui/note/note_parts.h"
#include "ui/note/note_window.h"
#include "ui/todo/todo_canvas.h"

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>

namespace {

using namespace pindrel;

pindrel::Json todo_items(int count) {
    const char* texts[] = {"买牛奶和面包", "Call the plumber about the kitchen tap", "周五前交报告",
                           "整理书架，把旧杂志送去回收站，顺便买两盒新的文件夹和一支红笔",
                           "Pay rent"};
    Json todos = Json::array();
    for (int i = 0; i < count; ++i)
        todos.push_back(
            {{"text", std::string(texts[i % 5]) + " " + std::to_string(i)}, {"done", i % 3 == 0}});
    return todos;
}

// An application with one note in to-do mode, 340 x 380, shown and laid out.
class TodoNote {
public:
    explicit TodoNote(int items)
        : _one(Json{{"id", 1},
                    {"text", ""},
                    {"todos", todo_items(items)},
                    {"mode", "todo"},
                    {"style", "skeuo"},
                    {"color", "yellow"},
                    {"w", 340},
                    {"h", 380}}) {
        while (probe(note()).first_layout_pending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        note().todo_area();
        _list = note().window()->findChild<TodoCanvas*>(QLatin1String(part::TODO_LIST));
    }
    NoteWindow& note() { return _one.note(); }
    TodoCanvas& list() { return *_list; }
    bool ok() { return list().viewport()->width() == 296; }

private:
    OneNoteApp _one;
    TodoCanvas* _list = nullptr; // the note's list, found once
};

void BM_RenderRow(benchmark::State& state) {
    const Style& style = style_or_default("skeuo");
    RowState s;
    s.text = QStringLiteral("买牛奶和面包 Call the plumber");
    s.w = 296;
    s.pal = style.find_palette("yellow");
    s.font_family = style.font;
    for (auto _ : state)
        benchmark::DoNotOptimize(_render_row(s));
}
BENCHMARK(BM_RenderRow)->Unit(benchmark::kMillisecond);

// Every row drawn anew, as after a change of size, style or font.
void BM_Redraw(benchmark::State& state) {
    TodoNote note(static_cast<int>(state.range(0)));
    if (!note.ok())
        state.SkipWithError("the list is not 296 wide");
    TodoCanvas& list = note.list();
    list.reuse_rows = false;
    for (auto _ : state)
        list.redraw();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Redraw)->Arg(10)->Arg(50)->Arg(200)->Arg(1000)->Arg(5000)->Unit(
    benchmark::kMillisecond);

// The view halfway down the list, where a long list has rows above and below it.
TodoCanvas& scrolled_halfway(TodoNote& note) {
    TodoCanvas& list = note.list();
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum() / 2);
    list.viewport()->repaint();
    return list;
}

// The pointer moving from row to row: the redraw and the repaint of what is visible.
void BM_HoverChange(benchmark::State& state) {
    TodoNote note(static_cast<int>(state.range(0)));
    if (!note.ok())
        state.SkipWithError("the list is not 296 wide");
    TodoCanvas& list = scrolled_halfway(note);
    const int top = list.view_top();
    std::size_t i = 0;
    for (auto _ : state) {
        const int y = 6 + 50 * static_cast<int>(i++ % 4) + 21;
        const QPoint at(150, (top / 50 + 1) * 50 + y - top);
        QMouseEvent e(QEvent::MouseMove, at, list.viewport()->mapToGlobal(at), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &e);
        list.viewport()->repaint();
    }
}
BENCHMARK(BM_HoverChange)->Arg(10)->Arg(5000)->Unit(benchmark::kMillisecond);

// One wheel step down the list with the repaint of the view; rows keep coming into view.
void BM_WheelStep(benchmark::State& state) {
    TodoNote note(static_cast<int>(state.range(0)));
    if (!note.ok())
        state.SkipWithError("the list is not 296 wide");
    TodoCanvas& list = scrolled_halfway(note);
    QScrollBar* bar = list.verticalScrollBar();
    for (auto _ : state) {
        if (bar->value() == bar->maximum()) {
            state.PauseTiming();
            bar->setValue(0);
            list.viewport()->repaint();
            state.ResumeTiming();
        }
        const QPointF at(100, 50);
        QWheelEvent e(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.viewport(), &e);
        list.viewport()->repaint();
    }
}
BENCHMARK(BM_WheelStep)->Arg(10)->Arg(5000)->Unit(benchmark::kMillisecond);

// One step of a resize of the note by its grip: a pixel wider and higher, then back, each
// laid out (card and list) as the end of a resize lays it out.
void BM_ResizeStep(benchmark::State& state) {
    TodoNote note(static_cast<int>(state.range(0)));
    if (!note.ok())
        state.SkipWithError("the list is not 296 wide");
    scrolled_halfway(note);
    QWidget* win = note.note().window();
    int grow = 1;
    for (auto _ : state) {
        win->resize(win->width() + grow, win->height() + grow);
        probe(note.note()).do_relayout();
        win->repaint();
        grow = -grow;
    }
}
BENCHMARK(BM_ResizeStep)->Arg(10)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
