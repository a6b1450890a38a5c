// The to-do list of a note 340 wide (rows 296 wide): a full redraw of every row for 10,
// 50 and 200 items (the cost should grow linearly), and a change of the hovered row on a
// 50-item list, which redraws only the two rows whose look changed. Targets: 10 items
// under 8 ms, a hover change under 16 ms (a frame).
#include "app/app.h"
#include "app/stored_text.h"
#include "note/note_window.h"
#include "todo/row_renderer.h"
#include "todo/todo_canvas.h"

#include <QApplication>
#include <QTemporaryDir>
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
    explicit TodoNote(int items) {
        Json record = {{"id", 1},        {"text", ""},       {"todos", todo_items(items)},
                       {"mode", "todo"}, {"style", "skeuo"}, {"color", "yellow"},
                       {"w", 340},       {"h", 380}};
        std::ofstream(std::filesystem::path(_dir.path().toStdString()) / "notes.json",
                      std::ios::binary)
            << to_stored_text(Json::array({record}));
        AppOptions options;
        options.data_dir = _dir.path().toStdString();
        options.exec_loop = false;
        _app = std::make_unique<App>(std::move(options));
        _app->run();
        while (_app->windows.front().second->_first_layout_pending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    TodoCanvas& list() { return *_app->windows.front().second->todo_canvas; }
    bool ok() { return list().viewport()->width() == 296; }

private:
    QTemporaryDir _dir;
    std::unique_ptr<App> _app;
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
BENCHMARK(BM_Redraw)
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The pointer moving from row to row: the redraw and the repaint of what is visible.
void BM_HoverChange(benchmark::State& state) {
    TodoNote note(50);
    if (!note.ok())
        state.SkipWithError("the list is not 296 wide");
    TodoCanvas& list = note.list();
    const std::vector<TodoCanvas::RowKey> keys = list.keys();
    std::size_t i = 0;
    for (auto _ : state) {
        list.set_hover(keys[i++ % 4]);
        list.viewport()->repaint();
    }
}
BENCHMARK(BM_HoverChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
