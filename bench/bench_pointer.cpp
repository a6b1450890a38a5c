// From the pointer entering a header button to the new card on screen: the motion event
// reaches the card surface, the hover changes, the card is rendered and shown, and the
// surface has painted and flushed it. Against a floor measured in the same run: copying
// one 1020 x 1140 RGBA image between buffers that rotate through 150 MB. Medians.
//
// Targets: 16 ms at 340 x 380, 33 ms at 800 x 600.
#include "core/store/stored_text.h"
#include "floor.h"
#include "probes.h"
#include "ui/app/app.h"
#include "ui/note/note_parts.h"
#include "ui/note/note_window.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace pindrel;

namespace {

using pindrel::bench::BM_Floor;
using pindrel::bench::CARD_BYTES;
using pindrel::bench::MedianReporter;

// Counts the paints of the card surface, which is when a new card reaches the screen.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// One note of the given size and style, open in an App that runs no event loop.
struct OneNote {
    QTemporaryDir dir;
    std::unique_ptr<App> app;
    NoteWindow* note = nullptr;

    OneNote(const char* style, int w, int h) {
        const std::filesystem::path data = dir.path().toStdString();
        const Json notes = Json::array({{{"id", 1},
                                         {"text", "第一条便签\nsecond line"},
                                         {"style", style},
                                         {"x", 0},
                                         {"y", 0},
                                         {"w", w},
                                         {"h", h}}});
        std::ofstream(data / "notes.json", std::ios::binary) << to_stored_text(notes);
        AppOptions options;
        options.data_dir = data;
        options.exec_loop = false;
        app = std::make_unique<App>(std::move(options));
        app->run();
        note = app->windows.front().second;
        while (probe(*note).first_layout_pending() || note->buttons().empty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
};

void BM_HoverToScreen(benchmark::State& state, const char* style, int w, int h) {
    OneNote one(style, w, h);
    NoteWindow& note = *one.note;
    PaintCounter counter;
    QWidget* const surface = note.window()->findChild<QWidget*>(QLatin1String(part::CARD_SURFACE));
    surface->installEventFilter(&counter);
    QCoreApplication::processEvents();

    // Back and forth between the centres of two buttons, so each motion enters one.
    std::vector<QPointF> centres;
    for (const CardButton& b : note.buttons())
        if (b.name == Button::close || b.name == Button::menu)
            centres.emplace_back(b.cx / double(SCALE), b.cy / double(SCALE));
    if (centres.size() != 2) {
        state.SkipWithError("the card published no buttons");
        return;
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const QPointF at = centres[next];
        next = 1 - next;
        const int painted = counter.paints;
        QMouseEvent motion(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton,
                           Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &motion);
        while (counter.paints == painted)
            QCoreApplication::processEvents();
    }
    if (probe(note).render_count() < static_cast<int>(state.iterations()))
        state.SkipWithError("a motion did not render the card");
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);

    benchmark::RegisterBenchmark("floor", BM_Floor)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(7)
        ->ReportAggregatesOnly(true);
    struct Size {
        int w, h;
        double target_ms;
    };
    const Size sizes[] = {{340, 380, 16}, {800, 600, 33}};
    std::map<std::string, double> targets;
    for (const char* style : {"skeuo", "glass", "ink"})
        for (const Size& s : sizes) {
            const std::string name = "hover_to_screen/" + std::string(style) + "/" +
                                     std::to_string(s.w) + "x" + std::to_string(s.h);
            targets[name] = s.target_ms;
            benchmark::RegisterBenchmark(name.c_str(), BM_HoverToScreen, style, s.w, s.h)
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(7)
                ->ReportAggregatesOnly(true);
        }
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const auto floor = reporter.medians_ms.find("floor");
    if (floor != reporter.medians_ms.end() && floor->second > 0) {
        std::printf("\nfloor (one %zu-byte copy): %.3f ms\n", CARD_BYTES, floor->second);
        for (const auto& [name, ms] : reporter.medians_ms) {
            const auto target = targets.find(name);
            if (target == targets.end())
                continue;
            std::printf("%-34s %7.2f ms %6.1f floors  target %4.0f ms  %s\n", name.c_str(), ms,
                        ms / floor->second, target->second,
                        ms <= target->second ? "met" : "MISSED");
        }
    }
    benchmark::Shutdown();
    return 0;
}
