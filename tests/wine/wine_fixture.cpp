#include "wine_fixture.h"

#include <sstream>

namespace pindrel::e2e {

void WineProgram::SetUpTestSuite() {
    _x = new XServer;
    _prefix = new WinePrefix(*_x);
}

void WineProgram::TearDownTestSuite() {
    delete _prefix;
    _prefix = nullptr;
    delete _x;
    _x = nullptr;
}

void WineProgram::SetUp() {
    ASSERT_TRUE(fs::exists(exe())) << exe();
    std::error_code ec;
    fs::remove_all(prefix().data_dir(), ec);
    prefix().run({"reg", "delete", R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Run)", "/v",
                  "Pindrel", "/f"});
    x().paint_root(QColor("#3070B0"));
    pointer({5, 5});
}

void WineProgram::TearDown() {
    prefix().end_all();
    // Nothing of this test stays on the screen for the next one.
    wait_until([&] { return shown().empty(); }, 10s);
}

std::optional<std::vector<Window>>
WineProgram::wait_for_notes(std::size_t count, std::chrono::milliseconds timeout) const {
    return x().wait_for_windows(0, count, timeout);
}

void WineProgram::pointer(QPoint at) const {
    ASSERT_EQ(x().xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y())}), 0);
}

void WineProgram::click(QPoint at, int button) const {
    ASSERT_EQ(x().xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click",
                           std::to_string(button)}),
              0);
}

std::optional<Window> WineProgram::open_menu(QPoint at) const {
    const std::size_t before = shown().size();
    click(at, 3);
    std::optional<Window> found;
    wait_until(
        [&] {
            const auto now = shown();
            if (now.size() <= before)
                return false;
            for (const Window& w : now)
                if (w.geometry.width() == 220)
                    found = w;
            return found.has_value();
        },
        10s);
    return found;
}

std::vector<WineProgram::NativeWindow> WineProgram::native_windows() const {
    std::string out;
    const fs::path probe = exe().parent_path() / "pindrel_window_probe.exe";
    if (prefix().run({probe.string()}, &out) != 0)
        return {};
    std::vector<NativeWindow> found;
    std::istringstream lines(out);
    int x = 0, y = 0, w = 0, h = 0, topmost = 0, layered = 0;
    while (lines >> x >> y >> w >> h >> topmost >> layered)
        found.push_back({QRect(x, y, w, h), topmost != 0, layered != 0});
    return found;
}

Json note_record(int id, const QRect& r, const std::string& text) {
    return Json{{"id", id},         {"text", text},      {"todos", Json::array()}, {"mode", "note"},
                {"style", "skeuo"}, {"color", "yellow"}, {"pinned", true},         {"x", r.x()},
                {"y", r.y()},       {"w", r.width()},    {"h", r.height()}};
}

} // namespace pindrel::e2e
