// pindrel.exe under Wine on a screen of twice Windows' usual density (LogPixels 192): the
// process asks for per-monitor DPI awareness before it makes a window, and a note is
// shown and drawn at twice its size in screen pixels while the file keeps its own size.
#include "wine_fixture.h"

#include <algorithm>
#include <sstream>

namespace pindrel::e2e {
namespace {

const QRect NOTE(50, 50, 340, 380); // the program's pixels; twice as many on the screen
constexpr int DENSITY = 2;
const QPoint ON_CARD(10, 200);
const QPoint QUIT_ENTRY(100, 308); // 退出应用 in the menu's window
const QSize MENU_SIZE(220, 334);

class DenseScreenTest : public WineProgram {
protected:
    static void SetUpTestSuite() { set_up_suite(QSize(1600, 1200), 96 * DENSITY); }
};

// The functions named in `relayed`, as Wine's relay trace lists the program's calls to
// them, in order: "shcore.SetProcessDpiAwareness(00000002)" and so on.
std::vector<std::string> relayed_calls(const std::string& trace) {
    std::vector<std::string> calls;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        const auto at = line.find(":Call ");
        if (at == std::string::npos)
            continue;
        // Only "module.Function(...)": the trace also lists entry points, TLS callbacks
        // and window procedures.
        const std::string call = line.substr(at + 6);
        const std::string name = call.substr(0, call.find('('));
        if (name.find(' ') != std::string::npos || name.find('.') == std::string::npos)
            continue;
        calls.push_back(call.substr(0, call.find(')') + 1));
    }
    return calls;
}

TEST_F(DenseScreenTest, TheProcessAsksForPerMonitorAwarenessBeforeItMakesAWindow) {
    // Wine 8 counts every process per-monitor aware, whatever it asks for: what the
    // program asks for is read from Wine's trace of its calls to the DPI functions.
    // Qt asks on its own too, later and through another function.
    ASSERT_EQ(prefix().run({"reg", "add", R"(HKCU\Software\Wine\Debug)", "/v", "RelayInclude", "/d",
                            "shcore.SetProcessDpiAwareness;user32.SetProcessDPIAware;"
                            "user32.SetProcessDpiAwarenessContext;user32.CreateWindowExW",
                            "/f"}),
              0);
    Process app = start({{"WINEDEBUG", "-all,+relay"}});
    ASSERT_TRUE(wait_for_notes(1)) << app.stderr_text();
    const std::vector<std::string> calls = relayed_calls(app.stderr_text());
    std::string listed;
    for (const std::string& c : calls)
        listed += c + "\n";
    ASSERT_FALSE(calls.empty()) << app.stderr_text();
    EXPECT_EQ(calls.front(), "shcore.SetProcessDpiAwareness(00000002)") << listed;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "user32.SetProcessDPIAware()"), 0)
        << "asked for the awareness of one density for every monitor:\n"
        << listed;
    // The trace holds the windows too, so the first call being the awareness means it
    // came before any window.
    const auto window = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
        return c.rfind("user32.CreateWindowExW(", 0) == 0;
    });
    EXPECT_NE(window, calls.end()) << listed;
}

TEST_F(DenseScreenTest, ANoteIsShownAndDrawnAtTheDensityAndStoredAtItsOwnSize) {
    const QColor desktop("#3070B0"); // the fixture's
    write_text(notes(), Json::array({paper_note(1, "dense", NOTE)}).dump(2));
    Process app = start();
    const auto wins = wait_for_notes(1);
    ASSERT_TRUE(wins) << app.stderr_text();
    const QRect on_screen(NOTE.topLeft() * DENSITY, NOTE.size() * DENSITY);
    ASSERT_EQ(wins->front().geometry, on_screen);

    // The card's picture fills the whole window, rounded corner and all, and is drawn at
    // the density: pixel-doubled, every 2 x 2 block would be one colour.
    QImage shot;
    long mixed = 0;
    const bool drawn = wait_until(
        [&] {
            shot = x().screenshot(on_screen).convertToFormat(QImage::Format_RGB32);
            const QPoint last(shot.width() - 1, shot.height() - 1);
            if (shot.pixel(last) != desktop.rgb() ||
                shot.pixel(last - QPoint(40, 40)) == desktop.rgb())
                return false;
            mixed = 0;
            for (int y = 0; y + 1 < shot.height(); y += 2)
                for (int x2 = 0; x2 + 1 < shot.width(); x2 += 2) {
                    const QRgb p = shot.pixel(x2, y);
                    mixed += shot.pixel(x2 + 1, y) != p || shot.pixel(x2, y + 1) != p ||
                             shot.pixel(x2 + 1, y + 1) != p;
                }
            return mixed > 500;
        },
        15s);
    const fs::path saved = save_artifact(shot, "wine-dense-note.png");
    ASSERT_TRUE(drawn) << mixed << " mixed blocks: " << saved;

    pointer({5, 5});
    click(on_screen.topLeft() + ON_CARD * DENSITY, 3);
    std::optional<Window> menu;
    ASSERT_TRUE(wait_until(
        [&] {
            for (const Window& w : shown())
                if (w.geometry.size() == MENU_SIZE * DENSITY)
                    menu = w;
            return menu.has_value();
        },
        10s))
        << "no menu of twice its size";
    click(menu->geometry.topLeft() + QUIT_ENTRY * DENSITY);
    const auto status = app.wait(20s);
    ASSERT_TRUE(status) << "still running after 退出应用";
    const Json stored = stored_record(notes(), 1);
    ASSERT_FALSE(stored.is_null());
    EXPECT_EQ(QRect(stored["x"], stored["y"], stored["w"], stored["h"]), NOTE) << stored.dump();
}

} // namespace
} // namespace pindrel::e2e
