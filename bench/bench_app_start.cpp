// Start of the application object with 20 stored notes, up to the point where every
// note window is shown with its card drawn (the event loop runs only for that).
#include "core/store/stored_text.h"
#include "probes.h"
#include "ui/app/app.h"
#include "ui/note/note_window.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>

namespace {

void write_notes(const std::filesystem::path& dir, int count) {
    pindrel::Json notes = pindrel::Json::array();
    for (int i = 1; i <= count; ++i) {
        notes.push_back({{"id", i},
                         {"text", "第" + std::to_string(i) + "条便签\nsecond line"},
                         {"todos", pindrel::Json::array()},
                         {"mode", i % 3 == 0 ? "todo" : "note"},
                         {"style", i % 4 == 0 ? "ink" : "skeuo"},
                         {"color", i % 4 == 0 ? "rice" : "yellow"},
                         {"pinned", true},
                         {"x", 40 * i},
                         {"y", 20 * i},
                         {"w", 340},
                         {"h", 380}});
    }
    std::ofstream(dir / "notes.json", std::ios::binary) << pindrel::to_stored_text(notes);
}

void BM_StartTwentyNotes(benchmark::State& state) {
    QTemporaryDir dir;
    const std::filesystem::path data = dir.path().toStdString();
    write_notes(data, 20);
    for (auto _ : state) {
        pindrel::AppOptions options;
        options.data_dir = data;
        options.exec_loop = false;
        pindrel::App app(std::move(options));
        app.run();
        // The notes after the first open one per turn of the loop.
        while (app.restoring())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        QCoreApplication::processEvents(); // the last show and its first layout
        state.PauseTiming();
        if (app.windows.size() != 20)
            state.SkipWithError("not every note opened");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartTwentyNotes)->Unit(benchmark::kMillisecond)->Iterations(5);

// One card render and show at the default size, as every layout that changes the card
// does (the focus ring flips each time, so the card is never the one already shown).
void BM_LayoutOneNote(benchmark::State& state) {
    QTemporaryDir dir;
    const std::filesystem::path data = dir.path().toStdString();
    write_notes(data, 1);
    pindrel::AppOptions options;
    options.data_dir = data;
    options.exec_loop = false;
    pindrel::App app(std::move(options));
    app.run();
    pindrel::NoteWindow& note = *app.windows.front().second;
    for (auto _ : state) {
        probe(note).focus_ring() = !probe(note).focus_ring();
        probe(note).layout();
    }
}
BENCHMARK(BM_LayoutOneNote)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
