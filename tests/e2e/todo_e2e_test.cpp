// The to-do list of the real program: add an item through the input line, tick it, edit
// it in place and delete it, with the notes file following every step.
#include "harness.h"

#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

// A note 340 x 380 at (100, 80): its list is 296 x 212 at (22, 98), the input line 38
// high at its bottom.
const QPoint NOTE(100, 80);
const QRect LIST(22, 98, 296, 212);
const QPoint ENTRY(22 + 148, 318 + 19);

// Window points of the first row: its centre line crosses the check mark, the text and
// the delete mark.
const QPoint CHECK(22 + 26, 98 + 27);
const QPoint TEXT(22 + 150, 98 + 27);
const QPoint DEL(22 + 296 - 26, 98 + 27);

std::optional<Json> stored_todos(const fs::path& notes) {
    auto j = read_json(notes);
    if (!j || !j->is_array() || j->empty() || !(*j)[0].contains("todos"))
        return std::nullopt;
    return (*j)[0]["todos"];
}

class TodoTest : public ::testing::Test {
protected:
    void SetUp() override {
        Json note = {{"id", 1},        {"text", "body"},   {"todos", Json::array()},
                     {"mode", "todo"}, {"style", "skeuo"}, {"color", "yellow"},
                     {"pinned", true}, {"x", NOTE.x()},    {"y", NOTE.y()},
                     {"w", 340},       {"h", 380}};
        write_text(notes(), Json::array({note}).dump(2));
    }

    fs::path notes() const { return home.data_dir() / "notes.json"; }

    void click(QPoint window_point) {
        const QPoint p = NOTE + window_point;
        ASSERT_EQ(x.click(p), 0);
    }
    void hover(QPoint window_point) {
        const QPoint p = NOTE + window_point;
        ASSERT_EQ(x.move_pointer(p), 0);
    }
    bool todos_become(const Json& expected) {
        return wait_until([&] { return stored_todos(notes()) == expected; }, 3s);
    }
    QImage list_shot() { return x.screenshot(LIST.translated(NOTE)); }
    // The first row's delete mark, in list coordinates: drawn only under the pointer.
    static QImage mark_area(const QImage& list) {
        return list.copy(QRect(DEL - LIST.topLeft() - QPoint(12, 12), QSize(24, 24)));
    }
    // Without the mark that area is the row's flat background.
    static bool no_mark(const QImage& list) { return drawn_pixels(mark_area(list)) == 0; }

    XServer x;
    Sandbox home;
};

TEST_F(TodoTest, AddTickEditAndDeleteAnItem) {
    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << app.stderr_text();
    ASSERT_EQ(wins->front().geometry, QRect(NOTE, QSize(340, 380)));
    const std::string id = std::to_string(wins->front().id);
    hover(QPoint(170, 20)); // off the list

    // Type an item with spaces around it into the input line.
    click(ENTRY);
    ASSERT_EQ(x.xdotool({"windowfocus", "--sync", id}), 0);
    ASSERT_EQ(x.xdotool({"type", "--delay", "30", "  buy milk  "}), 0);
    ASSERT_EQ(x.xdotool({"key", "Return"}), 0);
    EXPECT_TRUE(todos_become(Json::parse(R"([{"text": "buy milk", "done": false}])")))
        << stored_todos(notes()).value_or("<none>").dump();
    hover(QPoint(170, 20));
    ASSERT_TRUE(wait_until([&] { return drawn_pixels(list_shot()) > 1500; }))
        << "no row on screen: " << save_artifact(list_shot(), "added.png");

    // Tick it.
    click(CHECK);
    EXPECT_TRUE(todos_become(Json::parse(R"([{"text": "buy milk", "done": true}])")))
        << stored_todos(notes()).value_or("<none>").dump();
    hover(QPoint(170, 20));
    QImage done;
    ASSERT_TRUE(wait_until([&] {
        done = list_shot();
        return drawn_pixels(done) > 1500 && no_mark(done);
    })) << save_artifact(done, "done.png");
    save_artifact(done, "done.png");

    // Edit it in place: the editor opens with the text selected, typing replaces it.
    click(TEXT);
    ASSERT_EQ(x.xdotool({"type", "--delay", "30", "oat milk "}), 0);
    ASSERT_EQ(x.xdotool({"key", "Return"}), 0);
    EXPECT_TRUE(todos_become(Json::parse(R"([{"text": "oat milk", "done": true}])")))
        << stored_todos(notes()).value_or("<none>").dump();

    // Under the pointer the row shows its delete mark; a press there removes the item.
    hover(QPoint(170, 20));
    QImage edited, hovered;
    // The pointer left the row after the editor closed: wait until the mark is gone too,
    // or the shot may still show the hover of the edit's click.
    ASSERT_TRUE(wait_until([&] {
        edited = list_shot();
        return count_differing(edited, done) > 0 && no_mark(edited);
    })) << save_artifact(edited, "edited.png");
    hover(TEXT);
    EXPECT_TRUE(wait_until([&] {
        hovered = list_shot();
        return count_differing(mark_area(hovered), mark_area(edited)) > 30;
    })) << save_artifact(hovered, "hovered.png");
    click(DEL);
    EXPECT_TRUE(todos_become(Json::array())) << stored_todos(notes()).value_or("<none>").dump();
    hover(QPoint(170, 20));
    // Empty again: the list's own background alone, as below the row before.
    const QRgb background = done.pixel(done.width() / 2, done.height() - 10);
    QImage after;
    EXPECT_TRUE(wait_until([&] {
        after = list_shot();
        return drawn_pixels(after) == 0 && after.pixel(0, 0) == background;
    })) << "the list does not look empty again: "
        << save_artifact(after, "deleted.png");
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace pindrel::e2e
