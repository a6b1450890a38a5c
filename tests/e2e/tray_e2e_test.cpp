// The tray icon on a real desktop: openbox with a tint2 panel whose tray holds the icon.
// Its menu (Qt's own) is driven with the pointer and the keyboard as a user
// would: it lists the closed notes and brings one back, shows a note an xterm covered,
// and quits with everything saved. After the last note is closed the program ends, and
// the next start brings it back from the tray.
#include "harness.h"

#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

const QColor DESKTOP("#2A4A3A");
const QRect COVERED(120, 100, 340, 380); // unpinned
const QRect CLOSED(700, 120, 340, 380);  // pinned, a to-do note

Json record(int id, const QRect& r, const std::string& text, bool pinned,
            Json todos = Json::array(), const std::string& mode = "note") {
    Json note = paper_note(id, text, r);
    note["todos"] = std::move(todos);
    note["mode"] = mode;
    note["pinned"] = pinned;
    return note;
}

struct Seen {
    std::vector<Window> notes, icons, menus; // menus: the popups, main menu first
};

Seen seen(const XServer& x, pid_t pid) {
    Seen s;
    for (const Window& w : x.client_windows(pid)) {
        if (w.geometry.width() >= 280 && w.geometry.height() >= 230)
            s.notes.push_back(w);
        else if (w.geometry.width() <= 64 && w.geometry.height() <= 64)
            s.icons.push_back(w);
        else
            s.menus.push_back(w);
    }
    return s;
}

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        x.paint_root(DESKTOP);
        desktop = std::make_unique<Desktop>(x, home, true);
    }

    fs::path notes() const { return home.data_dir() / "notes.json"; }
    fs::path closed() const { return home.data_dir() / "notes.closed.json"; }

    // Waits for `count` notes and the tray icon of `app`.
    std::optional<Seen> wait_for(const Process& app, std::size_t count) {
        Seen s;
        if (wait_until(
                [&] {
                    s = seen(x, app.pid());
                    return s.notes.size() == count && s.icons.size() == 1;
                },
                15s))
            return s;
        return std::nullopt;
    }

    // Opens the tray's menu with a right click on the icon, then presses `keys`.
    void menu(const Process& app, const std::vector<std::string>& keys) {
        const Seen s = seen(x, app.pid());
        ASSERT_EQ(s.icons.size(), 1u);
        const QPoint c = s.icons[0].geometry.center();
        // A click that lands while the window manager is still busy with a new window
        // (it holds the pointer for a moment) is lost; the user would click again.
        bool open = false;
        for (int attempt = 0; attempt < 3 && !open; ++attempt) {
            ASSERT_EQ(x.click(c, 3), 0);
            open = wait_until([&] { return !seen(x, app.pid()).menus.empty(); }, 3s);
        }
        ASSERT_TRUE(open) << "no menu: " << save_artifact(x.screenshot(), "no-menu.png");
        std::size_t popups = 1;
        for (const std::string& key : keys) {
            ASSERT_EQ(x.xdotool({"key", key}), 0);
            if (key == "Right") { // a sub-menu opens: wait for it before the next key
                ASSERT_TRUE(wait_until([&] { return seen(x, app.pid()).menus.size() > popups; }));
            }
            popups = seen(x, app.pid()).menus.size();
        }
    }

    bool click(QPoint p) { return x.click(p) == 0; }

    XServer x;
    Sandbox home;
    std::unique_ptr<Desktop> desktop;
};

const Json ITEMS =
    Json::array({Json{{"text", "milk"}, {"done", true}}, Json{{"text", "bread"}, {"done", false}}});

TEST_F(TrayTest, TheMenuReopensAClosedNoteShowsACoveredOneAndQuits) {
    write_text(notes(), Json::array({record(1, COVERED, "under the xterm", false),
                                     record(2, CLOSED, "", true, ITEMS, "todo")})
                            .dump(2));
    Process app = start_program(x, home);
    auto s = wait_for(app, 2);
    ASSERT_TRUE(s) << app.stderr_text();

    // Closed with its own button: it leaves the screen and the notes file.
    ASSERT_TRUE(click(CLOSED.topLeft() + QPoint(CLOSED.width() - 20, 23)));
    ASSERT_TRUE(wait_until([&] { return stored_entry(closed(), 2, "note").has_value(); }));
    ASSERT_TRUE(wait_for(app, 1));
    EXPECT_TRUE(wait_until([&] { return !stored_entry(notes(), 2); }));

    // 最近关闭 is the third entry; its first entry the note closed last.
    menu(app, {"Down", "Down", "Down", "Right", "Return"});
    s = wait_for(app, 2);
    ASSERT_TRUE(s) << "not reopened";
    ASSERT_TRUE(wait_until([&] { return stored_entry(notes(), 2).has_value(); }));
    EXPECT_EQ(stored_entry(notes(), 2)->at("todos"), ITEMS);
    EXPECT_EQ(read_json(closed()), Json::array());
    EXPECT_TRUE(wait_until([&] {
        const Seen now = seen(x, app.pid());
        return std::any_of(now.notes.begin(), now.notes.end(),
                           [](const Window& w) { return w.geometry == CLOSED; });
    }));

    // An xterm over the unpinned note, then 显示全部便条.
    const QRect body(COVERED.topLeft() + QPoint(30, 110), QSize(280, 180));
    ASSERT_TRUE(wait_until([&] { return x.screenshot(body) == x.screenshot(body); }));
    const QImage shown = x.screenshot(body);
    Process xterm("/usr/bin/xterm", {"-geometry", "90x40+60+60", "-bg", "#FF00FF"}, desktop->env());
    ASSERT_TRUE(wait_until([&] { return count_differing(x.screenshot(body), shown) > 1000; }, 10s))
        << "the xterm does not cover the note";
    menu(app, {"Down", "Down", "Return"});
    EXPECT_TRUE(wait_until([&] { return count_differing(x.screenshot(body), shown) == 0; }))
        << save_artifact(x.screenshot(), "shown.png");
    EXPECT_TRUE(xterm.running());

    // 退出应用, the last entry: everything saved, the program gone.
    menu(app, {"Up", "Return"});
    const auto status = app.wait(10s);
    ASSERT_TRUE(status) << "still running";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(stored_entry(notes(), 1)->at("text"), "under the xterm");
    EXPECT_EQ(stored_entry(notes(), 2)->at("todos"), ITEMS);
    EXPECT_TRUE(fs::exists(home.data_dir() / "config.json"));
}

TEST_F(TrayTest, TheLastNoteClosedComesBackFromTheNextStartsTray) {
    write_text(notes(), Json::array({record(4, CLOSED, "the only note", true)}).dump(2));
    {
        Process app = start_program(x, home);
        ASSERT_TRUE(wait_for(app, 1)) << app.stderr_text();
        ASSERT_TRUE(click(CLOSED.topLeft() + QPoint(CLOSED.width() - 20, 23)));
        const auto status = app.wait(10s);
        ASSERT_TRUE(status) << "the program runs on without a note";
        EXPECT_EQ(*status, 0);
    }
    ASSERT_TRUE(stored_entry(closed(), 4, "note"));

    Process again = start_program(x, home);
    ASSERT_TRUE(wait_for(again, 1)) << again.stderr_text(); // a fresh note, as at a first start
    menu(again, {"Down", "Down", "Down", "Right", "Return"});
    auto s = wait_for(again, 2);
    ASSERT_TRUE(s);
    ASSERT_TRUE(wait_until([&] { return stored_entry(notes(), 4).has_value(); }));
    EXPECT_EQ(stored_entry(notes(), 4)->at("text"), "the only note");
    EXPECT_TRUE(std::any_of(s->notes.begin(), s->notes.end(),
                            [](const Window& w) { return w.geometry == CLOSED; }));
    EXPECT_EQ(again.stop(), 0);
}

} // namespace
} // namespace pindrel::e2e
