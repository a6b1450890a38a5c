// The note menu on a real screen: a right click opens it at the pointer, hovering opens
// a sub-panel, a style re-themes every note and is stored at once, quitting saves, and
// the start-with-the-session entry is written and removed.
#include "core/look/catalog.h"
#include "harness.h"
#include "render/draw/qt_colour.h"
#include "render/menu/menu_renderer.h"

#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

const QRect NOTE_1(100, 100, 340, 380);
const QRect NOTE_2(600, 100, 340, 380);
// A point on the card left of the body, clear of the header's buttons.
const QPoint ON_CARD(10, 200);
// Vertical centres of entries in the menu window, and the x of each column.
constexpr int MAIN_X = 100, SUB_X = 330;
constexpr int Y_STYLE = 108, Y_AUTOSTART = 262, Y_QUIT = 308;
constexpr int sub_y(int j) {
    return 8 + 36 * j + 18;
}

Json note_record(int id, const QRect& r) {
    return Json{{"id", id},
                {"text", "note " + std::to_string(id)},
                {"todos", Json::array()},
                {"mode", "note"},
                {"style", "skeuo"},
                {"color", "yellow"},
                {"pinned", true},
                {"x", r.x()},
                {"y", r.y()},
                {"w", r.width()},
                {"h", r.height()}};
}

bool near(QRgb a, const QColor& b, int tol = 3) {
    return std::abs(qRed(a) - b.red()) <= tol && std::abs(qGreen(a) - b.green()) <= tol &&
           std::abs(qBlue(a) - b.blue()) <= tol;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        write_text(home.data_dir() / "notes.json",
                   Json::array({note_record(1, NOTE_1), note_record(2, NOTE_2)}).dump(2));
        app = std::make_unique<Process>(start_program(x, home));
        ASSERT_TRUE(x.wait_for_windows(app->pid(), 2)) << app->stderr_text();
    }

    fs::path notes() const { return home.data_dir() / "notes.json"; }
    fs::path config() const { return home.data_dir() / "config.json"; }

    void pointer(QPoint p) const { ASSERT_EQ(x.move_pointer(p), 0); }
    void click(QPoint p, int button = 1) const { ASSERT_EQ(x.click(p, button), 0); }
    // The menu's window, once it is mapped with the given width.
    std::optional<Window> menu(int width) const {
        return x.wait_for_window_of_width(app->pid(), width);
    }
    bool menu_gone() const {
        return wait_until([&] { return x.windows(app->pid()).size() == 2; });
    }
    std::optional<Window> open_menu_on(const QRect& note) const {
        click(note.topLeft() + ON_CARD, 3);
        return menu(220);
    }

    // The body's colour in the middle of a note.
    QRgb body_pixel(const QRect& note) const {
        return x.screenshot(QRect(note.topLeft() + QPoint(170, 220), QSize(1, 1))).pixel(0, 0);
    }

    XServer x;
    Sandbox home;
    std::unique_ptr<Process> app;
};

TEST_F(MenuTest, RightClickOpensTheMenuAtThePointerAndHoverOpensTheStylePanel) {
    const QPoint at = NOTE_1.topLeft() + ON_CARD;
    click(at, 3);
    auto m = menu(220);
    ASSERT_TRUE(m) << "no menu window; windows: " << x.windows(app->pid()).size();
    EXPECT_EQ(m->geometry, QRect(at, QSize(220, 334)));

    pointer(m->geometry.topLeft() + QPoint(MAIN_X, Y_STYLE));
    auto wide = menu(440);
    ASSERT_TRUE(wide) << "hovering the style entry opened no sub-panel";
    EXPECT_EQ(wide->geometry, QRect(at, QSize(440, 334)));
    pointer(wide->geometry.topLeft() + QPoint(SUB_X, sub_y(2)));
    // For a person to look at: both columns, the hovered style and the paper's mark.
    QImage shot;
    const QRect around = wide->geometry.adjusted(-20, -20, 20, 20);
    const bool hovered = wait_until([&] {
        shot = x.screenshot(around);
        return near(shot.pixel(20 + 240, 20 + sub_y(2)), menu::HOVER, 4);
    });
    const fs::path saved = save_artifact(shot, "menu-style-panel.png");
    EXPECT_TRUE(hovered) << "no highlight on the hovered style: " << saved;
    // The panel's dark fill in both columns.
    EXPECT_TRUE(near(shot.pixel(20 + 110, 20 + 320), menu::PANEL_FILL, 4)) << saved;
    EXPECT_TRUE(near(shot.pixel(20 + 330, 20 + 320), menu::PANEL_FILL, 4)) << saved;

    ASSERT_EQ(x.xdotool({"key", "Escape"}), 0);
    EXPECT_TRUE(menu_gone());
    EXPECT_TRUE(app->running());
}

TEST_F(MenuTest, InkRethemesEveryNoteAtOnceAndQuitSavesThem) {
    const Palette& yellow = *find_style("skeuo")->find_palette("yellow");
    const Palette& rice = *find_style("ink")->find_palette("rice");
    ASSERT_TRUE(wait_until([&] { return near(body_pixel(NOTE_2), qcolor(yellow.bg_top)); }))
        << "the notes never showed paper";
    const std::string notes_before = read_text(notes()).value();

    auto m = open_menu_on(NOTE_1);
    ASSERT_TRUE(m);
    pointer(m->geometry.topLeft() + QPoint(MAIN_X, Y_STYLE));
    ASSERT_TRUE(menu(440));
    click(m->geometry.topLeft() + QPoint(SUB_X, sub_y(2))); // 中式水墨
    EXPECT_TRUE(menu_gone());

    // Both notes, also the one the menu did not come from.
    for (const QRect& note : {NOTE_1, NOTE_2})
        EXPECT_TRUE(wait_until([&] { return near(body_pixel(note), qcolor(rice.bg_top)); }))
            << "note at " << note.x() << " not re-themed";
    ASSERT_TRUE(wait_until([&] { return read_json(config()).has_value(); }));
    const Json cfg = read_json(config()).value();
    EXPECT_EQ(cfg["style"], "ink");
    EXPECT_EQ(cfg["color"], "rice");
    // The records changed in memory only: the notes file keeps the paper.
    EXPECT_EQ(read_text(notes()).value(), notes_before);

    m = open_menu_on(NOTE_2);
    ASSERT_TRUE(m);
    click(m->geometry.topLeft() + QPoint(MAIN_X, Y_QUIT)); // 退出应用
    const auto status = app->wait(5s);
    ASSERT_TRUE(status) << "still running after quitting";
    EXPECT_EQ(*status, 0) << app->stderr_text();
    const Json stored = read_json(notes()).value();
    ASSERT_EQ(stored.size(), 2u);
    for (const Json& record : stored) {
        EXPECT_EQ(record["style"], "ink");
        EXPECT_EQ(record["color"], "rice");
    }
    EXPECT_EQ(stored[0]["text"], "note 1");
    EXPECT_EQ(read_json(config()).value()["style"], "ink");
}

TEST_F(MenuTest, AutostartWritesAndRemovesTheSessionEntry) {
    const fs::path entry = home.home() / "config" / "autostart" / "pindrel.desktop";
    ASSERT_FALSE(fs::exists(entry));

    auto m = open_menu_on(NOTE_1);
    ASSERT_TRUE(m);
    click(m->geometry.topLeft() + QPoint(MAIN_X, Y_AUTOSTART)); // 开机自启
    ASSERT_TRUE(wait_until([&] { return fs::exists(entry); })) << app->stderr_text();
    const std::string text = read_text(entry).value();
    const std::string exe = fs::canonical(program_path()).string();
    EXPECT_NE(text.find("Exec=\"" + exe + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos) << text;
    EXPECT_EQ(read_json(config()).value()["autostart"], true);

    m = open_menu_on(NOTE_1);
    ASSERT_TRUE(m);
    click(m->geometry.topLeft() + QPoint(MAIN_X, Y_AUTOSTART));
    EXPECT_TRUE(wait_until([&] { return !fs::exists(entry); }));
    EXPECT_TRUE(wait_until([&] { return read_json(config()).value()["autostart"] == false; }));
    EXPECT_TRUE(app->running());
}

} // namespace
} // namespace pindrel::e2e
