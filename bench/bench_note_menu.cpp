// The note menu as the user meets it: from the right click on a card to the menu on the
// screen, and from the pointer reaching another entry to the new menu image painted (the
// target for a hover change is under 16 ms, one frame). Offscreen by default; run with
// QT_QPA_PLATFORM=xcb on an X server for the cost of real windows.
#include "core/store/stored_text.h"
#include "probes.h"
#include "ui/app/app.h"
#include "ui/note/note_parts.h"
#include "ui/note/note_window.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

using namespace pindrel;

namespace {

using Clock = std::chrono::steady_clock;

// One note on paper at a fixed place, in a private data folder.
struct OneNote {
    QTemporaryDir dir;
    std::unique_ptr<App> app;
    NoteWindow* note = nullptr;
    QWidget* card = nullptr; // its card surface

    OneNote() {
        const std::filesystem::path data = dir.path().toStdString();
        const Json notes = Json::parse(R"([{"id": 1, "text": "便签", "todos": [],
            "mode": "note", "style": "skeuo", "color": "yellow", "pinned": true,
            "x": 100, "y": 100, "w": 340, "h": 380}])");
        std::ofstream(data / "notes.json", std::ios::binary) << to_stored_text(notes);
        AppOptions options;
        options.data_dir = data;
        options.exec_loop = false;
        app = std::make_unique<App>(std::move(options));
        app->run();
        note = app->windows.front().second;
        card = note->window()->findChild<QWidget*>(QLatin1String(part::CARD_SURFACE));
        settle();
    }
    ~OneNote() {
        if (note->menu())
            note->menu()->close();
        settle();
    }
    OneNote(const OneNote&) = delete;
    OneNote& operator=(const OneNote&) = delete;

    // Paints what is pending and deletes what was closed.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void right_click(QPoint at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, card->mapToGlobal(at), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(card, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, card->mapToGlobal(at), Qt::RightButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(card, &release);
    }

    void hover(QPoint at) {
        QWidget* surface = note->menu()->surface();
        QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &move);
    }

    // The menu window is on the screen with its image painted.
    bool menu_shown() {
        QCoreApplication::processEvents();
        PopupMenu* menu = note->menu();
        return menu && menu->is_open() && menu->menu_window()->windowHandle() &&
               menu->menu_window()->windowHandle()->isExposed();
    }
};

void BM_RightClickToMenuShown(benchmark::State& state) {
    OneNote n;
    for (auto _ : state) {
        const auto start = Clock::now();
        n.right_click(QPoint(12, 200));
        while (!n.menu_shown()) {
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        n.note->menu()->close();
        OneNote::settle();
    }
}
BENCHMARK(BM_RightClickToMenuShown)->Unit(benchmark::kMillisecond)->UseManualTime();

// Pointer positions in the menu window: two neighbouring entries of one column.
struct HoverPath {
    QPoint open_with; // hovered first, outside the timing; (-1, -1) for none
    QPoint a, b;
};

void hover_changes(benchmark::State& state, const HoverPath& path) {
    OneNote n;
    n.right_click(QPoint(12, 200));
    while (!n.menu_shown()) {
    }
    if (path.open_with.x() >= 0)
        n.hover(path.open_with);
    OneNote::settle();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        n.hover(flip ? path.a : path.b);
        QCoreApplication::processEvents(); // paints the new image
    }
    benchmark::DoNotOptimize(n.note->menu()->image());
}

// Between "新建便条" and "便签 / 待办".
void BM_HoverChangeMainPanel(benchmark::State& state) {
    hover_changes(state, {{-1, -1}, {100, 26}, {100, 62}});
}
BENCHMARK(BM_HoverChangeMainPanel)->Unit(benchmark::kMillisecond);

// Down the open style panel, between its first two entries.
void BM_HoverChangeSubPanel(benchmark::State& state) {
    hover_changes(state, {{100, 108}, {330, 26}, {330, 62}});
}
BENCHMARK(BM_HoverChangeSubPanel)->Unit(benchmark::kMillisecond);

// From "外观风格" to "主题颜色" and back: the sub-panel is swapped each time.
void BM_HoverSwitchesSubPanel(benchmark::State& state) {
    hover_changes(state, {{-1, -1}, {100, 108}, {100, 144}});
}
BENCHMARK(BM_HoverSwitchesSubPanel)->Unit(benchmark::kMillisecond);

// From "新建便条" to "外观风格" and back: the sub-panel opens and closes, and the window
// is placed again at twice and once the width.
void BM_HoverOpensAndClosesSubPanel(benchmark::State& state) {
    hover_changes(state, {{-1, -1}, {100, 26}, {100, 108}});
}
BENCHMARK(BM_HoverOpensAndClosesSubPanel)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
