// The keyboard alone on a real screen: the note menu opened with Shift+F10 and driven with
// the arrow keys and Return, the body reached with Tab, the list ticked and emptied by keys.
#include "harness.h"

#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

const QRect NOTE(100, 100, 340, 380);
// A point on the card left of the body, clear of the header's buttons.
const QPoint ON_CARD(10, 200);

Json note_record(const std::string& mode, const Json& todos) {
    return Json{{"id", 1},          {"text", "body"},    {"todos", todos},    {"mode", mode},
                {"style", "skeuo"}, {"color", "yellow"}, {"pinned", true},    {"x", NOTE.x()},
                {"y", NOTE.y()},    {"w", NOTE.width()}, {"h", NOTE.height()}};
}

class KeyboardTest : public ::testing::Test {
protected:
    void start(const std::string& mode = "note", const Json& todos = Json::array()) {
        write_text(notes(), Json::array({note_record(mode, todos)}).dump(2));
        app = std::make_unique<Process>(start_program(x, home));
        auto wins = x.wait_for_windows(app->pid(), 1);
        ASSERT_TRUE(wins) << app->stderr_text();
        note = wins->front();
        // The keyboard goes to the note, as after a click on its card.
        click(NOTE.topLeft() + ON_CARD);
        ASSERT_EQ(x.xdotool({"windowfocus", "--sync", std::to_string(note.id)}), 0);
    }

    fs::path notes() const { return home.data_dir() / "notes.json"; }
    fs::path config() const { return home.data_dir() / "config.json"; }

    void click(QPoint p) const { ASSERT_EQ(x.click(p), 0); }
    void keys(const std::vector<std::string>& names) const {
        std::vector<std::string> args{"key", "--delay", "60"};
        args.insert(args.end(), names.begin(), names.end());
        ASSERT_EQ(x.xdotool(args), 0);
    }
    // A window of the program other than the note, once one of this width is mapped.
    std::optional<Window> menu(int width) const {
        std::optional<Window> found;
        wait_until([&] {
            for (const Window& w : x.windows(app->pid()))
                if (w.id != note.id && w.geometry.width() == width)
                    found = w;
            return found.has_value();
        });
        return found;
    }
    std::optional<Json> stored(const fs::path& file, const char* key) const {
        const auto j = read_json(file);
        if (!j)
            return std::nullopt;
        const Json& record = j->is_array() ? (j->empty() ? Json() : (*j)[0]) : *j;
        if (!record.is_object() || !record.contains(key))
            return std::nullopt;
        return record[key];
    }

    XServer x;
    Sandbox home;
    std::unique_ptr<Process> app;
    Window note;
};

TEST_F(KeyboardTest, TheWholeMenuIsDrivenByKeys) {
    start();
    keys({"shift+F10"});
    const auto m = menu(220);
    ASSERT_TRUE(m) << "Shift+F10 opened no menu";
    // At the menu button in the header's right part.
    EXPECT_TRUE(QRect(NOTE.x() + NOTE.width() / 2, NOTE.y(), NOTE.width() / 2, 60)
                    .contains(m->geometry.topLeft()))
        << m->geometry.x() << "," << m->geometry.y();
    // Down past 新建便条, 便签 / 待办 and the separator to 外观风格, then 主题颜色.
    keys({"Down", "Down", "Down", "Down", "Right"});
    ASSERT_TRUE(menu(440)) << "Right opened no sub-panel";
    keys({"Down", "Return"});
    EXPECT_TRUE(wait_until([&] { return x.windows(app->pid()).size() == 1; }))
        << "the menu stayed open";
    EXPECT_TRUE(wait_until([&] { return stored(config(), "color") == Json("pink"); }))
        << read_text(config()).value_or("<no settings file>");
    EXPECT_TRUE(app->running());
}

TEST_F(KeyboardTest, TabReachesTheBodyAndWhatIsTypedIsSaved) {
    start();
    // Shift+Tab first: round the drawn controls backwards to the body, then Tab on and back.
    keys({"Tab", "Tab", "shift+Tab"});
    ASSERT_EQ(x.xdotool({"type", "--delay", "40", "by keys "}), 0);
    // Typed where the body's cursor stood, the body's own text kept.
    EXPECT_TRUE(wait_until([&] {
        const auto text = stored(notes(), "text");
        if (!text || !text->is_string())
            return false;
        std::string t = text->get<std::string>();
        const auto typed = t.find("by keys ");
        return typed != std::string::npos && t.erase(typed, 8) == "body";
    })) << read_text(notes()).value_or("<no notes file>");
}

TEST_F(KeyboardTest, ListItemsAreTickedAndDeletedByKeys) {
    start("todo", Json::array({{{"text", "a"}, {"done", false}},
                               {{"text", "b"}, {"done", false}},
                               {{"text", "c"}, {"done", false}}}));
    // Tab to the input line, Tab to the list; the first item ticked, the second deleted.
    keys({"Tab", "Tab", "Down", "space", "Down", "Delete"});
    const Json expected =
        Json::array({{{"text", "a"}, {"done", true}}, {{"text", "c"}, {"done", false}}});
    EXPECT_TRUE(wait_until([&] { return stored(notes(), "todos") == expected; }))
        << read_text(notes()).value_or("<no notes file>");
}

} // namespace
} // namespace pindrel::e2e
