// The note menu: its model, opening and closing it from a note, and the global
// appearance commands with their settings file.
#include "app_fixture.h"
#include "core/os/autostart.h"
#include "core/os/autostart_posix.h"
#include "probes.h"
#include "render/draw/image_font.h"
#include "ui/note/card_surface.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTextEdit>
#include <QWindow>

namespace pindrel::test {
namespace {

// Separators keep their place as empty strings, so positions in the result match positions in the
// model.
std::vector<std::string> labels(const std::vector<MenuItem>& items) {
    std::vector<std::string> out;
    for (const MenuItem& item : items)
        out.push_back(item.label);
    return out;
}

// Looks at this level only: marks inside a sub-panel are not reported unless its own items are
// passed in.
std::vector<std::string> marked(const std::vector<MenuItem>& items) {
    std::vector<std::string> out;
    for (const MenuItem& item : items)
        if (item.marked())
            out.push_back(item.label);
    return out;
}

using Labels = std::vector<std::string>;

class NoteMenuTest : public AppFixture {
protected:
    // The session entry a test made goes with it: the next start would show it ticked.
    void TearDown() override {
        AppFixture::TearDown();
        platform::register_autostart(false);
    }

    // Two notes: one on paper with its own palette, one in ink.
    App& start_two(const std::string& config = "") {
        store_notes(Json::parse(R"([
            {"id": 1, "text": "a", "style": "skeuo", "color": "pink", "x": 100, "y": 90},
            {"id": 2, "text": "b", "style": "ink", "color": "jade", "pinned": false}])"));
        // With no text given, no settings file exists at the start, and the app runs on its
        // defaults.
        if (!config.empty())
            write_file(config_file(), config);
        return start();
    }

    // Reads the file and not app->config, so a test can tell a setting that was written from one
    // only changed in memory. Without a file it gives nullopt.
    std::optional<Json> stored_config() const {
        const auto text = read_file(config_file());
        return text ? parse_stored_text(*text) : std::nullopt;
    }

    static std::vector<MenuItem> sub_items(NoteWindow& n, std::size_t index) {
        return probe(n).menu_items().at(index).items;
    }
    // Runs the top-level entry `label` as choosing it does, once the menu has gone.
    static void run(NoteWindow& n, const std::string& label) {
        for (const MenuItem& item : probe(n).menu_items())
            if (item.label == label && item.cmd) {
                item.cmd();
                return;
            }
        ADD_FAILURE() << "no entry " << label;
    }
    static std::pair<std::string, std::string> theme(const NoteWindow& n) {
        return {n.record()["style"].get<std::string>(), n.record()["color"].get<std::string>()};
    }

    // Input as the system delivers it: to the menu's window, routed by its grab.
    static QWindow* handle(PopupMenu& m) { return m.menu_window()->windowHandle(); }
    static void right_click(NoteWindow& n, QPoint at) {
        QTest::mouseClick(card_surface(n), Qt::RightButton, {}, at);
    }
    // Chooses an entry: hovers the parent of a sub-panel first, then presses.
    void choose(NoteWindow& n, int main_y, std::optional<int> sub_y = std::nullopt) {
        ASSERT_TRUE(n.menu() && n.menu()->is_open());
        PopupMenu& m = *n.menu();
        QTest::mouseMove(handle(m), QPoint(100, main_y));
        if (sub_y) {
            QTest::mouseMove(handle(m), QPoint(330, *sub_y));
            QTest::mouseClick(handle(m), Qt::LeftButton, {}, QPoint(330, *sub_y));
        } else {
            QTest::mouseClick(handle(m), Qt::LeftButton, {}, QPoint(100, main_y));
        }
    }
};

// Vertical centres of the note menu's entries, and of a sub-panel's, in window pixels.
constexpr int Y_NEW = 26, Y_MODE = 62, Y_STYLE = 108, Y_PIN = 226, Y_QUIT = 308;
// A panel has 8 px of padding and entries 36 px high, and 18 is half an entry: sub_y(2) = 8 + 72 +
// 18 = 98. It counts from the top of the window, not from the parent entry. The main panel's
// values follow the same sum with 10 px for each separator above: Y_STYLE = 8 + 72 + 10 + 18 =
// 108.
constexpr int sub_y(int j) {
    return 8 + 36 * j + 18;
}

// The menu shows note_menu_entries (tested on their own) of the settings and this note,
// each command and check entry with something to run.
void expect_shows(const std::vector<MenuItem>& items, const std::vector<NoteMenuEntry>& entries) {
    ASSERT_EQ(items.size(), entries.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(entries[i].label);
        EXPECT_EQ(items[i].type, entries[i].type);
        EXPECT_EQ(items[i].label, entries[i].label);
        EXPECT_EQ(items[i].on, entries[i].on);
        EXPECT_EQ(items[i].mark, entries[i].mark);
        const bool runs = entries[i].type == MenuKind::cmd || entries[i].type == MenuKind::check;
        EXPECT_EQ(bool(items[i].cmd), runs);
        expect_shows(items[i].items, entries[i].items);
    }
}

// The tick of 开机自启 follows the system's entry, whatever the settings say: an installer
// may have made it, or the user removed it in the system's settings.
TEST_F(NoteMenuTest, TheAutostartTickFollowsTheSystemsEntry) {
    ASSERT_TRUE(platform::register_autostart(true));
    start_two(R"({"autostart": false})");
    EXPECT_EQ(marked(probe(note(1)).menu_items()), (Labels{"开机自启"}));
    app.reset();
    ASSERT_TRUE(platform::register_autostart(false));
    start_two(R"({"autostart": true})");
    EXPECT_EQ(marked(probe(note(1)).menu_items()), Labels{});
}

TEST_F(NoteMenuTest, TheMenuShowsTheSettingsAndTheNotesPin) {
    ASSERT_TRUE(platform::register_autostart(true)); // as the settings say
    start_two(R"({"autostart": true, "style": "glass", "color": "dusk", "font": "楷体"})");
    app->font_families = {QStringLiteral("楷体")};
    NoteMenuState state{"glass", "dusk", "楷体", &app->font_families, true, true};
    // The first note has no "pinned": it counts as pinned. The second is unpinned.
    expect_shows(probe(note(0)).menu_items(), note_menu_entries(state));
    state.pinned = false;
    expect_shows(probe(note(1)).menu_items(), note_menu_entries(state));
    EXPECT_EQ(marked(probe(note(1)).menu_items()), (Labels{"开机自启"}));

    app->config.autostart = false;
    state.pinned = true;
    state.autostart = false;
    expect_shows(probe(note(0)).menu_items(), note_menu_entries(state));
    EXPECT_EQ(marked(probe(note(0)).menu_items()), (Labels{"置顶显示"}));
}

TEST_F(NoteMenuTest, StylePanelMarksTheSettingsStyle) {
    // Neither note uses glass, so a mark on it can only come from the settings.
    start_two(R"({"style": "glass", "color": "dusk"})");
    const auto styles = sub_items(note(0), 3);
    EXPECT_EQ(labels(styles), (Labels{"便签纸", "液态玻璃", "中式水墨"}));
    EXPECT_EQ(marked(styles), (Labels{"液态玻璃"}));
}

// The palette panel follows the settings' style, not the style the note shows.
TEST_F(NoteMenuTest, PalettePanelListsTheSettingsStylesPalettes) {
    struct Case {
        const char* config;
        Labels palettes;
        Labels marked;
    };
    const Case cases[] = {
        {R"({"style": "skeuo", "color": "green"})",
         {"便签黄", "樱花粉", "抹茶绿", "天空蓝"},
         {"抹茶绿"}},
        {R"({"style": "glass", "color": "dusk"})", {"晨雾白", "暮色蓝"}, {"暮色蓝"}},
        {R"({"style": "ink", "color": "rice"})", {"宣纸", "竹青"}, {"宣纸"}},
    };
    start_two();
    for (const Case& c : cases) {
        // The settings are replaced under the running app and read again, so the two notes keep
        // their own styles through all the cases.
        write_file(config_file(), c.config);
        app->config.load();
        // Note 1 shows paper, note 2 ink; both list the same palettes.
        for (std::size_t n : {0u, 1u}) {
            const auto palettes = sub_items(note(n), 4);
            EXPECT_EQ(labels(palettes), c.palettes) << c.config;
            EXPECT_EQ(marked(palettes), c.marked) << c.config;
        }
    }
}

TEST_F(NoteMenuTest, FontPanelListsOnlyFamiliesThisMachineCanDraw) {
    start_two(R"({"font": "宋体"})");
    NoteWindow& n = note(0);

    app->font_families = {};
    EXPECT_EQ(labels(sub_items(n, 5)), (Labels{"随风格默认"}));
    EXPECT_EQ(marked(sub_items(n, 5)), Labels{});

    // Listed under their own names, in catalog order whatever order they were found in.
    app->font_families = {QStringLiteral("黑体"), QStringLiteral("楷体"), QStringLiteral("宋体"),
                          QStringLiteral("Some Latin Face")};
    EXPECT_EQ(labels(sub_items(n, 5)), (Labels{"随风格默认", "楷体", "宋体", "黑体"}));
    EXPECT_EQ(marked(sub_items(n, 5)), (Labels{"宋体"}));

    app->config.font = "auto";
    EXPECT_EQ(marked(sub_items(n, 5)), (Labels{"随风格默认"}));
    // A family stored on another machine and missing here: listed nowhere, marked nowhere.
    app->config.font = "华文行楷";
    EXPECT_EQ(marked(sub_items(n, 5)), Labels{});

    // Families whose Windows font is missing here are offered through the face that
    // stands in for them.
    const QString substitute = font_substitute(QStringLiteral("宋体"));
    if (substitute.isEmpty() || substitute == QStringLiteral("宋体"))
        GTEST_SKIP() << "no substitute face for 宋体 on this machine";
    app->font_families = {substitute};
    const Labels listed = labels(sub_items(n, 5));
    EXPECT_NE(std::find(listed.begin(), listed.end(), "宋体"), listed.end())
        << substitute.toStdString();
    EXPECT_EQ(listed.front(), "随风格默认");
}

// A machine with the Linux substitute faces only: the families with their own substitute are
// listed; the others would all draw in one fall-back face, so they are not offered, and a
// stored one gives way to the style's font.
TEST_F(NoteMenuTest, FamiliesWithoutTheirOwnSubstituteAreNotListed) {
    start_two(R"({"style": "ink", "font": "华文行楷"})");
    NoteWindow& n = note(0);
    app->font_families = {QStringLiteral("AR PL UKai CN"), QStringLiteral("AR PL UMing CN"),
                          QStringLiteral("WenQuanYi Micro Hei"),
                          QStringLiteral("Noto Sans CJK SC")};
    EXPECT_EQ(labels(sub_items(n, 5)), (Labels{"随风格默认", "楷体", "宋体", "雅黑", "黑体"}));
    EXPECT_EQ(marked(sub_items(n, 5)), Labels{});

    struct Case {
        const char* stored;
        std::string used; // by a note of the style "ink"
    };
    const std::string ink_font = find_style("ink")->font;
    const Case cases[] = {
        {"华文行楷", ink_font}, {"幼圆", ink_font}, {"仿宋", ink_font},
        {"宋体", "宋体"},       {"黑体", "黑体"},   {"auto", ink_font},
    };
    n.apply_theme("ink", std::nullopt);
    for (const Case& c : cases) {
        app->config.font = c.stored;
        EXPECT_EQ(n.font_family(), c.used) << c.stored;
    }
}

TEST_F(NoteMenuTest, SubPanelEntriesRunTheSetterWithTheirOwnKey) {
    start_two();
    // With these two families the font panel holds the default at 0, 楷体 at 1 and 黑体 at 2, which is
    // the index used below.
    app->font_families = {QStringLiteral("楷体"), QStringLiteral("黑体")};
    const auto items = probe(note(0)).menu_items();
    // The colour is chosen before the style on purpose. Once the style is glass, "green" is not
    // one of its palettes and the setter would ignore it.
    items[4].items[2].cmd(); // 抹茶绿
    EXPECT_EQ(app->config.color, "green");
    items[5].items[2].cmd(); // 黑体
    EXPECT_EQ(app->config.font, "黑体");
    items[3].items[1].cmd(); // 液态玻璃
    EXPECT_EQ(app->config.style, "glass");
    // The model was built before the change and is not updated: a new one shows it.
    EXPECT_EQ(marked(items[3].items), (Labels{"便签纸"}));
    EXPECT_EQ(marked(sub_items(note(0), 3)), (Labels{"液态玻璃"}));
    EXPECT_EQ(labels(sub_items(note(0), 4)), (Labels{"晨雾白", "暮色蓝"}));
}

TEST_F(NoteMenuTest, ChoosingAStyleSelectsItsFirstPaletteUnlessTheStyleStays) {
    struct Case {
        const char* from_style;
        const char* from_color;
        const char* to_style;
        const char* color;
    };
    const Case cases[] = {
        {"skeuo", "pink", "glass", "light"}, {"glass", "dusk", "ink", "rice"},
        {"ink", "jade", "skeuo", "yellow"},  {"skeuo", "blue", "ink", "rice"},
        {"glass", "dusk", "glass", "dusk"}, // the marked style again keeps its palette
    };
    start_two();
    for (const Case& c : cases) {
        // The starting pair is written into the settings only; the notes still show the result of
        // the case before. In the last case they come from ink and rice, so choosing the style
        // already set must still bring them to glass and dusk.
        app->config.style = c.from_style;
        app->config.color = c.from_color;
        app->set_global_style(c.to_style);
        EXPECT_EQ(app->config.style, c.to_style);
        EXPECT_EQ(app->config.color, c.color) << c.from_style << " -> " << c.to_style;
        // Read straight after the call, without running any timer: the setter writes the settings
        // at once.
        const Json cfg = stored_config().value();
        EXPECT_EQ(cfg["style"], c.to_style);
        EXPECT_EQ(cfg["color"], c.color);
        for (std::size_t n : {0u, 1u})
            EXPECT_EQ(theme(note(n)),
                      std::make_pair(std::string(c.to_style), std::string(c.color)));
    }
}

TEST_F(NoteMenuTest, StyleChangeRethemesEveryNoteButLeavesTheNotesFile) {
    start_two(R"({"autostart": false, "style": "skeuo", "color": "yellow", "font": "auto"})");
    ASSERT_TRUE(wait_for([&] { return !probe(note(0)).first_layout_pending(); }));
    const std::string notes_before = read_file(notes_file()).value();
    const int renders0 = probe(note(0)).render_count(), renders1 = probe(note(1)).render_count();

    app->set_global_style("ink");

    for (std::size_t n : {0u, 1u}) {
        EXPECT_EQ(probe(note(n)).style_key(), "ink");
        EXPECT_EQ(&note(n).palette(), find_style("ink")->find_palette("rice"));
        EXPECT_EQ(theme(note(n)), std::make_pair(std::string("ink"), std::string("rice")));
    }
    EXPECT_GT(probe(note(0)).render_count(), renders0);
    EXPECT_GT(probe(note(1)).render_count(), renders1);
    EXPECT_EQ(read_file(config_file()).value(),
              to_stored_text(Json::parse(
                  R"({"autostart": false, "style": "ink", "color": "rice", "font": "auto"})")));
    // Also after the save delay: nothing scheduled a write of the notes.
    ASSERT_TRUE(run_timers_due_within(App::SAVE_DELAY_MS));
    EXPECT_EQ(read_file(notes_file()).value(), notes_before);

    // The next save of any note writes every changed record.
    note(0).save();
    const Json stored = stored_notes().value();
    for (const Json& record : stored) {
        EXPECT_EQ(record["style"], "ink");
        EXPECT_EQ(record["color"], "rice");
    }
}

TEST_F(NoteMenuTest, PaletteAndFontPutEveryNoteOnTheSettingsStyle) {
    start_two(R"({"style": "glass", "color": "light"})");
    // The notes keep the styles of their records until a command re-themes them.
    EXPECT_EQ(probe(note(0)).style_key(), "skeuo");
    EXPECT_EQ(probe(note(1)).style_key(), "ink");

    app->set_global_color("dusk");
    for (std::size_t n : {0u, 1u})
        EXPECT_EQ(theme(note(n)), std::make_pair(std::string("glass"), std::string("dusk")));
    EXPECT_EQ(stored_config().value()["color"], "dusk");

    // A font is stored as given, unchecked, and the notes resolve it themselves.
    app->font_families = {QStringLiteral("楷体")};
    app->set_global_font("楷体");
    EXPECT_EQ(stored_config().value()["font"], "楷体");
    EXPECT_EQ(note(1).font_family(), "楷体");
    app->set_global_font("No Such Family");
    EXPECT_EQ(stored_config().value()["font"], "No Such Family");
    EXPECT_EQ(note(1).font_family(), find_style("glass")->font);
    for (std::size_t n : {0u, 1u})
        EXPECT_EQ(theme(note(n)), std::make_pair(std::string("glass"), std::string("dusk")));
}

TEST_F(NoteMenuTest, UnknownKeysChangeNothingAndWriteNothing) {
    start_two(R"({"style": "skeuo", "color": "yellow"})");
    ASSERT_TRUE(wait_for([&] { return !probe(note(0)).first_layout_pending(); }));
    const std::string config_before = read_file(config_file()).value();
    // The text alone would not reveal a rewrite with the same content; the time of the last write
    // does.
    const auto config_time = fs::last_write_time(config_file());
    const int renders = probe(note(0)).render_count();
    // Unknown style; a palette of another style; a palette named like a style.
    app->set_global_style("marble");
    app->set_global_style("");
    app->set_global_color("rice");
    app->set_global_color("skeuo");
    app->set_global_color("");
    EXPECT_EQ(app->config.style, "skeuo");
    EXPECT_EQ(app->config.color, "yellow");
    EXPECT_EQ(read_file(config_file()).value(), config_before);
    EXPECT_EQ(fs::last_write_time(config_file()), config_time);
    EXPECT_EQ(probe(note(0)).render_count(), renders);
    // The notes keep their own colours. Re-applying the settings after a refused key would have
    // turned this one yellow.
    EXPECT_EQ(theme(note(0)), std::make_pair(std::string("skeuo"), std::string("pink")));
    EXPECT_EQ(theme(note(1)), std::make_pair(std::string("ink"), std::string("jade")));
}

TEST_F(NoteMenuTest, SecondaryPressOpensTheMenuAtThePointer) {
    start_two();
    NoteWindow& n = note(0);
    EXPECT_EQ(n.menu(), nullptr);
    right_click(n, QPoint(40, 60));
    ASSERT_NE(n.menu(), nullptr);
    PopupMenu& m = *n.menu();
    EXPECT_TRUE(m.is_open());
    EXPECT_EQ(m.menu_window()->geometry(),
              QRect(card_surface(n)->mapToGlobal(QPoint(40, 60)), QSize(220, 334)));
    EXPECT_EQ(m.items.size(), 11u);
    EXPECT_EQ(QWidget::mouseGrabber(), m.surface());

    // Hovering the style entry opens its sub-panel from the settings.
    QTest::mouseMove(handle(m), QPoint(100, Y_STYLE));
    EXPECT_EQ(m.menu_window()->width(), 440);
    EXPECT_EQ(m.image().size(), QSize(440, 334));
}

TEST_F(NoteMenuTest, TheMenuButtonOpensTheMenuAtThePress) {
    start_two();
    NoteWindow& n = note(0);
    ASSERT_TRUE(wait_for([&] { return !n.buttons().empty(); }));
    const auto button = std::find_if(n.buttons().begin(), n.buttons().end(),
                                     [](const CardButton& b) { return b.name == Button::menu; });
    ASSERT_NE(button, n.buttons().end());
    const QPoint at(button->cx / SCALE, button->cy / SCALE);
    QTest::mouseClick(card_surface(n), Qt::LeftButton, {}, at);
    ASSERT_NE(n.menu(), nullptr);
    EXPECT_TRUE(n.menu()->is_open());
    EXPECT_EQ(n.menu()->menu_window()->pos(), card_surface(n)->mapToGlobal(at));
}

TEST_F(NoteMenuTest, MenuKeyAndShiftF10OpenTheMenuAtTheButtonAndKeysChooseInIt) {
    start_two();
    NoteWindow& n = note(0);
    ASSERT_TRUE(wait_for([&] { return !n.buttons().empty(); }));
    const auto button = std::find_if(n.buttons().begin(), n.buttons().end(),
                                     [](const CardButton& b) { return b.name == Button::menu; });
    ASSERT_NE(button, n.buttons().end());
    const QPoint at = card_surface(n)->mapToGlobal(QPoint(button->cx / SCALE, button->cy / SCALE));
    n.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(n.window()));
    body_editor(n)->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(wait_for([&] { return body_editor(n)->hasFocus(); }));
    QTest::keyClick(body_editor(n), Qt::Key_Menu);
    ASSERT_NE(n.menu(), nullptr);
    EXPECT_EQ(n.menu()->menu_window()->pos(), at);
    QTest::keyClick(handle(*n.menu()), Qt::Key_Escape);
    EXPECT_FALSE(n.menu() && n.menu()->is_open());
    EXPECT_EQ(body_editor(n)->toPlainText(), "a") << "the keys typed nothing";

    n.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(n.window()));
    body_editor(n)->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(body_editor(n), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(n.menu() && n.menu()->is_open());
    EXPECT_EQ(n.menu()->menu_window()->pos(), at);
    // Down to "主题颜色", into it, one down: the second palette of the settings' style.
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Right,
                      Qt::Key_Down, Qt::Key_Return})
        QTest::keyClick(handle(*n.menu()), k);
    ASSERT_TRUE(wait_for([&] {
        const auto c = stored_config();
        return c && c->value("color", "") != "" && c->value("color", "") != "yellow";
    }));
    EXPECT_EQ(stored_config()->value("color", ""), "pink");
}

TEST_F(NoteMenuTest, WithoutAnEventTheMenuOpensBesideTheCorner) {
    start_two();
    NoteWindow& n = note(0);
    probe(n).open_menu_at(nullptr);
    ASSERT_NE(n.menu(), nullptr);
    EXPECT_EQ(n.menu()->menu_window()->pos(), n.window()->pos() + QPoint(30, 30));
}

TEST_F(NoteMenuTest, OpeningAgainClosesTheEarlierMenuAndClosingTheNoteClosesItsMenu) {
    start_two();
    NoteWindow& n = note(0);
    probe(n).open_menu_at(nullptr);
    QPointer<PopupMenu> first = n.menu();
    QSignalSpy first_closed(first.data(), &PopupMenu::closed);
    right_click(n, QPoint(50, 50));
    EXPECT_EQ(first_closed.count(), 1);
    ASSERT_NE(n.menu(), first);
    QPointer<PopupMenu> second = n.menu();
    EXPECT_TRUE(second->is_open());
    EXPECT_EQ(QWidget::mouseGrabber(), second->surface());
    // The earlier menu and its window are gone once the loop has run.
    EXPECT_TRUE(wait_for([&] { return first.isNull(); }));

    QPointer<QWidget> menu_window = second->menu_window();
    app->close_note(&n);
    EXPECT_TRUE(!second || !second->is_open());
    EXPECT_TRUE(wait_for([&] { return menu_window.isNull(); }));
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(NoteMenuTest, ChosenEntriesActOnTheNoteThatOpenedTheMenu) {
    start_two();
    NoteWindow& n = note(0);
    right_click(n, QPoint(40, 60));
    choose(n, Y_MODE);
    ASSERT_TRUE(wait_for([&] { return n.record()["mode"] == "todo"; }));
    EXPECT_EQ(stored_notes().value()[0]["mode"], "todo");

    right_click(n, QPoint(40, 60));
    choose(n, Y_PIN);
    ASSERT_TRUE(wait_for([&] { return n.record().contains("pinned"); }));
    EXPECT_EQ(n.record()["pinned"], false);
    right_click(n, QPoint(40, 60));
    EXPECT_EQ(marked(n.menu()->items), Labels{});
    n.menu()->close();

    right_click(n, QPoint(40, 60));
    choose(n, Y_NEW);
    ASSERT_TRUE(wait_for([&] { return app->windows.size() == 3; }));
}

TEST_F(NoteMenuTest, ChoosingInkThroughTheMenuWritesTheSettingsAtOnce) {
    start_two();
    NoteWindow& n = note(1);
    const std::string notes_before = read_file(notes_file()).value();
    right_click(n, QPoint(40, 60));
    choose(n, Y_STYLE, sub_y(2)); // 中式水墨
    // The menu closes first; the action follows from the event loop.
    EXPECT_FALSE(n.menu()->is_open());
    ASSERT_TRUE(wait_for([&] { return app->config.style == "ink"; }));
    EXPECT_EQ(stored_config().value()["style"], "ink");
    EXPECT_EQ(stored_config().value()["color"], "rice");
    EXPECT_EQ(theme(note(0)), std::make_pair(std::string("ink"), std::string("rice")));
    EXPECT_EQ(theme(note(1)), std::make_pair(std::string("ink"), std::string("rice")));
    EXPECT_EQ(read_file(notes_file()).value(), notes_before);
}

TEST_F(NoteMenuTest, QuitThroughTheMenuSavesEveryNoteAndTheSettings) {
    start_two();
    body_editor(note(0))->setPlainText("typed, not yet saved");
    right_click(note(0), QPoint(40, 60));
    choose(note(0), Y_QUIT);
    ASSERT_TRUE(wait_for([&] { return app->ended(); }));
    EXPECT_EQ(stored_notes().value()[0]["text"], "typed, not yet saved");
    EXPECT_TRUE(stored_config().has_value());
}

// An action waits in the event loop until the menu has gone; a note closed meanwhile
// must not be touched.
TEST_F(NoteMenuTest, NoteActionsDoNothingOnceTheNoteIsClosed) {
    start_two();
    NoteWindow& n = note(0);
    // The actions are copied out and outlive the note, as a queued choice would. After
    // close_note() below, n must not be used, and each action has to find out for itself that its
    // note is gone.
    const auto items = probe(n).menu_items();
    app->close_note(&n);
    items[1].cmd(); // mode
    items[7].cmd(); // pin
    items[8].cmd(); // autostart
    EXPECT_FALSE(app->config.autostart);
    ASSERT_EQ(app->windows.size(), 1u);
    EXPECT_EQ(stored_notes().value().size(), 1u);
}

TEST_F(NoteMenuTest, AutostartTogglesTheFlagTheSettingsAndTheSessionEntry) {
    const fs::path entry = platform::xdg_autostart_dir() / platform::AUTOSTART_FILE;
    ASSERT_FALSE(entry.empty());
    const char* private_home = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(private_home, nullptr) << "the test needs its own XDG_CONFIG_HOME";
    fs::remove(entry);
    start_two();
    NoteWindow& n = note(0);

    run(n, "开机自启");
    EXPECT_TRUE(app->config.autostart);
    EXPECT_EQ(stored_config().value()["autostart"], true);
    const std::string text = read_file(entry).value_or("");
    EXPECT_NE(text.find("Exec=" + platform::desktop_exec_value(platform::executable_path())),
              std::string::npos)
        << text;
    EXPECT_EQ(marked(probe(n).menu_items()), (Labels{"置顶显示", "开机自启"}));

    run(n, "开机自启");
    EXPECT_FALSE(app->config.autostart);
    EXPECT_EQ(stored_config().value()["autostart"], false);
    EXPECT_FALSE(fs::exists(entry));
}

} // namespace
} // namespace pindrel::test
