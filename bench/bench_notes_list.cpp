// The notes list as the user meets it, over 10 to 10 000 stored notes of mixed Chinese and
// Latin text: from the request to open it to the list on the screen with its rows
// painted, and one keystroke in its field (the rows filtered anew and the list painted
// again). Prints the medians as a growth table after the run, with the targets: the list
// opens within 100 ms with 1000 notes, a keystroke filters 1000 notes within 5 ms and
// 10 000 within 30 ms. A start opens at most App::MOST_WINDOWS windows; the list holds the
// notes beyond them too, and the table says how many rows were listed.
// Offscreen by default; run with QT_QPA_PLATFORM=xcb on an X server for real windows.
#include "core/store/stored_text.h"
#include "floor.h"
#include "ui/app/app.h"
#include "ui/list/notes_list.h"

#include "sample_lines.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

using namespace pindrel;

namespace {

using Clock = std::chrono::steady_clock;

const auto& lines = bench::SAMPLE_LINES;
const auto& todo_texts = bench::SAMPLE_TODOS;

// `n` notes of two to five lines, a quarter of them with to-do items, each changed at
// another time of the last days.
Json realistic_notes(int n) {
    std::uint32_t seed = 12345;
    const auto next = [&](std::uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    Json notes = Json::array();
    for (int i = 0; i < n; ++i) {
        std::string text;
        const auto count = 2 + next(4);
        for (std::uint32_t l = 0; l < count; ++l)
            text += std::string(lines[next(std::size(lines))]) + "\n";
        Json todos = Json::array();
        if (next(4) == 0)
            for (std::uint32_t t = 0, items = 3 + next(4); t < items; ++t)
                todos.push_back(
                    {{"text", todo_texts[next(std::size(todo_texts))]}, {"done", next(2) == 0}});
        char changed[40];
        std::snprintf(changed, sizeof changed, "2024-03-%02uT%02u:%02u:00+00:00", 1 + next(28),
                      next(24), next(60));
        notes.push_back({{"id", i + 1},
                         {"text", text},
                         {"todos", todos},
                         {"mode", "note"},
                         {"style", "skeuo"},
                         {"color", "yellow"},
                         {"x", 20 + (i % 20) * 16},
                         {"y", 20 + (i % 12) * 14},
                         {"w", 340},
                         {"h", 380},
                         {"changed", changed}});
    }
    return notes;
}

// The program over `n` notes in a private data folder, every note shown; kept for the
// whole run, since starting it is far dearer than what is measured.
class ManyNotes {
public:
    explicit ManyNotes(int n) {
        const std::filesystem::path data = _dir.path().toStdString();
        std::ofstream(data / "notes.json", std::ios::binary) << to_stored_text(realistic_notes(n));
        AppOptions options;
        options.data_dir = data;
        options.exec_loop = false;
        _app = std::make_unique<App>(std::move(options));
        _app->run();
        settle();
    }

    static ManyNotes& of(int n) {
        auto& it = started()[n];
        if (!it)
            it = std::make_unique<ManyNotes>(n);
        return *it;
    }
    // Ends every program started, while Qt's application still stands.
    static void end_all() { started().clear(); }

    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    App& app() { return *_app; }
    NotesList& list() { return *_app->notes_list(); }
    bool list_shown() const {
        const NotesList* list = _app->notes_list();
        return list && list->isVisible() && list->windowHandle() &&
               list->windowHandle()->isExposed();
    }

private:
    static std::map<int, std::unique_ptr<ManyNotes>>& started() {
        static std::map<int, std::unique_ptr<ManyNotes>> programs;
        return programs;
    }
    QTemporaryDir _dir;
    std::unique_ptr<App> _app;
};

// The rows the list held, by the number of notes stored.
std::map<int, int>& listed() {
    static std::map<int, int> rows;
    return rows;
}

void BM_OpenList(benchmark::State& state) {
    ManyNotes& notes = ManyNotes::of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (notes.app().notes_list())
            notes.list().hide();
        ManyNotes::settle();
        const auto start = Clock::now();
        notes.app().show_notes_list();
        do
            QCoreApplication::processEvents(); // maps it and paints the rows
        while (!notes.list_shown());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetLabel(std::to_string(notes.list().row_count()) + " rows");
    listed()[static_cast<int>(state.range(0))] = notes.list().row_count();
}

// Sends a key to the field as the keyboard would.
void press(QLineEdit* field, Qt::Key key, const QString& text) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(field, &up);
}

// "w" to "wx" and back: pinyin initials that find 微信 among many rows starting with w.
void BM_Keystroke(benchmark::State& state) {
    ManyNotes& notes = ManyNotes::of(static_cast<int>(state.range(0)));
    notes.app().show_notes_list();
    QLineEdit* field = notes.list().field();
    field->setText(QStringLiteral("w"));
    ManyNotes::settle();
    bool typed = false;
    int rows_wx = 0;
    for (auto _ : state) {
        typed = !typed;
        if (typed)
            press(field, Qt::Key_X, QStringLiteral("x"));
        else
            press(field, Qt::Key_Backspace, QString());
        QCoreApplication::processEvents(); // paints the rows again
        if (typed)
            rows_wx = notes.list().row_count();
    }
    state.SetLabel("wx: " + std::to_string(rows_wx) + " rows");
    notes.list().hide();
    ManyNotes::settle();
}

const int counts[] = {10, 100, 1000, 10000};

void counts_of(benchmark::internal::Benchmark* b) {
    for (const int n : counts)
        b->Arg(n);
}

BENCHMARK(BM_OpenList)
    ->ArgName("notes")
    ->Apply(counts_of)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Keystroke)
    ->ArgName("notes")
    ->Apply(counts_of)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    ManyNotes::end_all();
    // Growth: each row's median, and in brackets its ratio to the row above (10 when the
    // cost grows with the number of notes and no faster).
    // The reporter keys a run by its function name and arguments run together.
    const auto median_of = [&](const char* name, int n) {
        const auto it = reporter.medians_ms.find(name + ("notes:" + std::to_string(n)));
        return it == reporter.medians_ms.end() ? -1.0 : it->second;
    };
    std::printf("\nNotes list: median ms\n%-7s %-6s %-20s %-20s\n", "notes", "rows", "open",
                "keystroke");
    double above_open = 0, above_key = 0;
    for (const int n : counts) {
        const double open = median_of("BM_OpenList", n), key = median_of("BM_Keystroke", n);
        const auto cell = [](double ms, double above) {
            char text[32];
            if (ms < 0)
                std::snprintf(text, sizeof text, "-");
            else if (above > 0)
                std::snprintf(text, sizeof text, "%.3f (x%.1f)", ms, ms / above);
            else
                std::snprintf(text, sizeof text, "%.3f", ms);
            return std::string(text);
        };
        std::printf("%-7d %-6d %-20s %-20s\n", n, listed()[n], cell(open, above_open).c_str(),
                    cell(key, above_key).c_str());
        above_open = open;
        above_key = key;
    }
    const double open = median_of("BM_OpenList", 1000), key = median_of("BM_Keystroke", 1000);
    const int rows = listed()[1000];
    std::printf("open with 1000 notes (%d rows): %.2f ms (target <= 100 ms) %s\n", rows, open,
                open >= 0 && open <= 100 ? "met" : "MISSED");
    std::printf("keystroke over 1000 notes (%d rows): %.2f ms (target <= 5 ms) %s\n", rows, key,
                key >= 0 && key <= 5 ? "met" : "MISSED");
    const double key_10k = median_of("BM_Keystroke", 10000);
    std::printf("keystroke over 10000 notes (%d rows): %.2f ms (target <= 30 ms) %s\n",
                listed()[10000], key_10k, key_10k >= 0 && key_10k <= 30 ? "met" : "MISSED");
    return 0;
}
