// Takes the README's pictures from the real program under Xvfb: each style, the to-do
// mode and the menu with a sub-panel, every one from a data folder prepared here.
//
//     pindrel_screenshots <folder>     (scripts/screenshots.sh runs it)
#include "harness.h"

#include <QDate>
#include <QPainter>
#include <QRadialGradient>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace pindrel::e2e {
namespace {

// Size of the virtual display. The backdrop is drawn to this size and every picture is clipped to
// it.
const QSize SCREEN(1280, 800);
// Serves both as the geometry stored in each note record and as the area the pictures are cut
// around, so the two cannot drift apart. With MARGIN the default cut is 396 x 436 pixels from (32,
// 32).
const QRect NOTE(60, 60, 340, 380);
const int MARGIN = 28;

// A known desktop: a soft diagonal gradient with a few coloured discs, so that the
// glass style's blur of what lies behind a note can be seen.
QImage desktop_picture() {
    QImage img(SCREEN, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient sky(0, 0, SCREEN.width(), SCREEN.height());
    sky.setColorAt(0, QColor("#2F5D8C"));
    sky.setColorAt(0.55, QColor("#6C8FB3"));
    sky.setColorAt(1, QColor("#D8A46C"));
    p.fillRect(img.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Centre and radius of each disc. The first two lie largely behind NOTE; the third and fourth
    // reach only about 10 pixels into it, since 520 - 90 = 430 is just above its bottom edge at
    // 440.
    const struct {
        int x, y, r;
        const char* colour;
    } discs[] = {{120, 140, 110, "#F2C14E"},
                 {330, 360, 150, "#E4572E"},
                 {250, 520, 90, "#76B041"},
                 {520, 200, 130, "#17BEBB"},
                 {760, 560, 170, "#FFC9B9"}};
    for (const auto& d : discs) {
        p.setBrush(QColor(d.colour));
        p.drawEllipse(QPoint(d.x, d.y), d.r, d.r);
    }
    return img;
}

// Builds a complete record with the fixed id 1 and the geometry of NOTE; callers overwrite single
// fields for other modes or ids.
Json note(const std::string& style, const std::string& color, const std::string& text) {
    return Json{{"id", 1},        {"text", text},      {"todos", Json::array()}, {"mode", "note"},
                {"style", style}, {"color", color},    {"pinned", true},         {"x", NOTE.x()},
                {"y", NOTE.y()},  {"w", NOTE.width()}, {"h", NOTE.height()}};
}

const std::string TEXT = "周五前交季度报告\n下午三点 部门例会\n给妈妈打电话\n\n"
                         "Pindrel keeps short notes on top of everything else.";

// One picture to take. The list in main fills it by position, so the order of the members matters
// there.
struct Shot {
    std::string name;
    Json record;
    std::chrono::milliseconds settle; // after the window is up
    // Extra steps on the screen, returning the area to keep; the note's surroundings
    // when empty.
    std::function<std::optional<QRect>(const XServer&, pid_t)> act;
    bool desktop = false;  // on a window manager with a panel and its tray
    Json closed = nullptr; // notes.closed.json, when given
};

// The note menu opened on the card, the style panel open and its second entry hovered.
std::optional<QRect> open_menu(const XServer& x, pid_t pid) {
    x.click(NOTE.topLeft() + QPoint(10, 200), 3); // on the card, left of the body
    // The menu is recognised by its width alone: 220 pixels by itself, 440 once the sub-panel is
    // open. If the program's menu changes width, these waits fail and no picture is written.
    const auto menu = x.wait_for_window_of_width(pid, 220);
    if (!menu)
        return std::nullopt;
    x.move_pointer(menu->geometry.topLeft() + QPoint(100, 108));
    const auto wide = x.wait_for_window_of_width(pid, 440);
    if (!wide)
        return std::nullopt;
    // 330 is the middle of the right-hand half of the 440 pixels; 8 + 36 + 18 = 62 falls in the
    // middle of the second 36-pixel row.
    x.move_pointer(wide->geometry.topLeft() + QPoint(330, 8 + 36 + 18));
    std::this_thread::sleep_for(400ms);
    return NOTE.united(wide->geometry).adjusted(-MARGIN, -MARGIN, MARGIN, MARGIN);
}

// The tray's menu with 最近关闭 open, over the panel at the bottom of the screen.
std::optional<QRect> open_tray_menu(const XServer& x, pid_t pid) {
    std::optional<Window> icon;
    // The icon is told from the 340-pixel-wide note by its width. The result of the wait is not
    // needed, as an empty icon says the same.
    wait_until([&] {
        for (const Window& w : x.client_windows(pid))
            if (w.geometry.width() <= 64)
                icon = w;
        return icon.has_value();
    });
    if (!icon)
        return std::nullopt;
    x.click(icon->geometry.center(), 3);
    // Wider than the icon but lower than the 380-pixel-high note, which leaves the menus. The
    // windows are listed afresh on each call, so the waits below see new ones.
    auto popups = [&] {
        std::vector<Window> out;
        for (const Window& w : x.client_windows(pid))
            if (w.geometry.width() > 64 && w.geometry.height() < 230)
                out.push_back(w);
        return out;
    };
    if (!wait_until([&] { return popups().size() == 1; }))
        return std::nullopt;
    // Sent only once the menu is up. The count of Down presses follows the order of the menu's
    // entries and must change with it.
    for (const char* key : {"Down", "Down", "Down", "Right"})
        x.xdotool({"key", key});
    if (!wait_until([&] { return popups().size() == 2; }))
        return std::nullopt;
    // The second window can be listed before its contents are drawn, hence the pause.
    std::this_thread::sleep_for(300ms);
    QRect area = icon->geometry;
    for (const Window& w : popups())
        area = area.united(w.geometry);
    return area.adjusted(-MARGIN, -MARGIN, MARGIN, MARGIN);
}

// Takes one picture with its own X server and data folder, so no shot sees the state of another.
// Backdrop, panel and data files are all in place before the program starts. Locals go in reverse
// order: the program's handle first, the display last.
bool take(const Shot& shot, const QImage& desktop, const fs::path& out) {
    XServer x(SCREEN);
    x.paint_root(desktop);
    Sandbox home;
    std::unique_ptr<Desktop> wm;
    if (shot.desktop)
        wm = std::make_unique<Desktop>(x, home, true);
    if (!shot.closed.is_null())
        write_text(home.data_dir() / "notes.closed.json", shot.closed.dump(2));
    write_text(home.data_dir() / "notes.json", Json::array({shot.record}).dump(2));
    // Style and colour are copied from the record, so the settings agree with the note shown.
    write_text(home.data_dir() / "config.json", Json{{"style", shot.record["style"]},
                                                     {"color", shot.record["color"]},
                                                     {"font", "auto"},
                                                     {"autostart", false}}
                                                    .dump(2));
    Process app = start_program(x, home);
    if (!wait_until([&] { return !x.client_windows(app.pid()).empty(); }, 10s)) {
        std::fprintf(stderr, "%s: no window: %s\n", shot.name.c_str(), app.stderr_text().c_str());
        return false;
    }
    std::this_thread::sleep_for(shot.settle);
    QRect area = NOTE.adjusted(-MARGIN, -MARGIN, MARGIN, MARGIN);
    // An empty act means no steps: the default area stays and the pointer is parked away from the
    // note.
    if (shot.act) {
        const auto acted = shot.act(x, app.pid());
        if (!acted) {
            std::fprintf(stderr, "%s: the steps on the screen failed\n", shot.name.c_str());
            return false;
        }
        area = *acted;
    } else {
        x.move_pointer(QPoint(SCREEN.width() - 10, SCREEN.height() - 10)); // no hover
        std::this_thread::sleep_for(300ms);
    }
    const fs::path file = out / (shot.name + ".png");
    // The margin can push the area past the screen's edge, as with the tray at the bottom, so it
    // is cut back to the screen.
    if (!x.screenshot(area.intersected(QRect(QPoint(0, 0), SCREEN)))
             .save(QString::fromStdString(file.string()))) {
        std::fprintf(stderr, "%s: cannot write %s\n", shot.name.c_str(), file.c_str());
        return false;
    }
    std::printf("wrote %s\n", file.c_str());
    return true;
}

} // namespace
} // namespace pindrel::e2e

int main(int argc, char** argv) {
    using namespace pindrel::e2e;
    // Status 2 marks wrong usage, 1 a picture that failed.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    fs::create_directories(out);

    Json todo = note("skeuo", "green", "");
    todo["mode"] = "todo";
    todo["todos"] = Json::array({Json{{"text", "买牛奶和面包"}, {"done", true}},
                                 Json{{"text", "回复客户的邮件"}, {"done", false}},
                                 Json{{"text", "预约周四的牙医"}, {"done", false}},
                                 Json{{"text", "整理旅行照片"}, {"done", true}}});
    auto closed_note = [](int id, Json fields, const char* at) {
        Json record = note("skeuo", "yellow", "");
        record["id"] = id;
        for (auto& [k, v] : fields.items())
            record[k] = v;
        return Json{{"closed_at", at}, {"note", record}};
    };
    const std::string today = QDate::currentDate().toString("yyyy-MM-dd").toStdString();
    // Ids 4, 3 and 2 stay clear of the open note's 1. The entries run from newest to oldest and
    // cover a long text, a to-do list and an empty note.
    const Json closed = Json::array(
        {closed_note(4, {{"text", "周五前交季度报告，别忘了附上销售数据和图表"}},
                     (today + "T09:42:00").c_str()),
         closed_note(3,
                     {{"mode", "todo"},
                      {"todos", Json::array({Json{{"text", "买牛奶"}, {"done", false}},
                                             Json{{"text", "取快递"}, {"done", true}},
                                             Json{{"text", "交电费"}, {"done", false}}})}},
                     (today + "T08:15:00").c_str()),
         closed_note(2, {{"text", ""}}, "2026-03-02T18:30:00")});
    // The glass card shows its blurred backdrop after the first capture.
    const std::vector<Shot> shots = {
        {"paper", note("skeuo", "yellow", TEXT), 1s, {}},
        {"glass", note("glass", "light", TEXT), 3s, {}},
        {"ink", note("ink", "rice", TEXT), 1s, {}},
        {"todo", todo, 1s, {}},
        {"menu", note("skeuo", "pink", TEXT), 1s, open_menu},
        {"tray", note("skeuo", "yellow", TEXT), 1s, open_tray_menu, true, closed},
    };
    const QImage desktop = desktop_picture();
    int failed = 0;
    // A failed picture is counted but does not stop the ones after it.
    for (const Shot& shot : shots)
        failed += take(shot, desktop, out) ? 0 : 1;
    return failed == 0 ? 0 : 1;
}
