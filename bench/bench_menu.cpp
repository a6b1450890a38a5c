// Drawing the popup menu: a full render of the note menu, alone and with a sub-panel,
// and the render that a change of highlight costs (the target is under 16 ms, a frame).
#include "../tests/render/menu_model.h"
#include "render/menu/menu_renderer.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace pindrel;
using namespace pindrel::menu;

namespace {

MenuView note_menu_view(const std::vector<MenuItem>& items, int sub) {
    MenuView v;
    v.items = items;
    v.hover = sub;
    v.sub_open = sub >= 0;
    if (v.sub_open)
        v.sub_items = items[sub].items;
    v.win_w = v.sub_open ? 2 * WIDTH : WIDTH;
    v.win_h = window_height(_height(items), v.sub_open, v.sub_open ? _sub_height(v.sub_items) : 0);
    return v;
}

void BM_RenderMain(benchmark::State& state) {
    const auto items = test::note_menu(nullptr);
    const MenuView v = note_menu_view(items, -1);
    for (auto _ : state)
        benchmark::DoNotOptimize(render(v));
}
BENCHMARK(BM_RenderMain)->Unit(benchmark::kMillisecond);

void BM_RenderWithSubPanel(benchmark::State& state) {
    const auto items = test::note_menu(nullptr);
    const MenuView v = note_menu_view(items, 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(render(v));
}
BENCHMARK(BM_RenderWithSubPanel)->Unit(benchmark::kMillisecond);

// The pointer moving down the open sub-panel: each step highlights the next entry and
// redraws only what changed, as the open menu does.
void BM_HoverChange(benchmark::State& state) {
    const auto items = test::note_menu(nullptr);
    MenuView before = note_menu_view(items, 5);
    QImage shown = render(before);
    int i = 0;
    for (auto _ : state) {
        MenuView after = before;
        after.sub_hover = i++ % static_cast<int>(after.sub_items.size());
        shown = rerender(before, shown, after);
        benchmark::DoNotOptimize(shown);
        before = after;
    }
}
BENCHMARK(BM_HoverChange)->Unit(benchmark::kMillisecond);

// The same change drawn as a whole image, for comparison within one run.
void BM_HoverChangeFullRender(benchmark::State& state) {
    const auto items = test::note_menu(nullptr);
    MenuView v = note_menu_view(items, 5);
    int i = 0;
    for (auto _ : state) {
        v.sub_hover = i++ % static_cast<int>(v.sub_items.size());
        benchmark::DoNotOptimize(render(v));
    }
}
BENCHMARK(BM_HoverChangeFullRender)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
