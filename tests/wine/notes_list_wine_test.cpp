// pindrel.exe under Wine: Ctrl+F in a note opens the notes list, and typing the pinyin
// initials of a Chinese word finds the note that holds it, selected once opened.
#include "wine_fixture.h"

namespace pindrel::e2e {
namespace {

using NotesListTest = WineProgram;

TEST_F(NotesListTest, PinyinInitialsFindAChineseNote) {
    const QRect left(60, 100, 340, 380), right(560, 100, 340, 380);
    write_text(
        notes(),
        Json::array({paper_note(1, "买菜", left), paper_note(2, "回复微信消息", right)}).dump(2));
    Process app = start();
    auto wins = wait_for_notes(2);
    ASSERT_TRUE(wins) << app.stderr_text();
    const Window first = wins->front().geometry == left ? wins->front() : wins->back();
    click_to_type(first, left.topLeft() + NOTE_BODY.center());
    ASSERT_EQ(x().xdotool({"key", "ctrl+f"}), 0);
    ASSERT_TRUE(wait_until([&] { return shown().size() == 3; }, 15s)) << "no list";
    type("wx");
    ASSERT_EQ(x().xdotool({"key", "Return"}), 0);
    ASSERT_TRUE(wait_until([&] { return shown().size() == 2; }, 15s)) << "the list stays";
    // 微信 is selected in the note found: typed over, it is gone.
    type("WeChat");
    EXPECT_TRUE(wait_until([&] { return stored_text_of(notes(), 2) == "回复WeChat消息"; }, 15s))
        << stored_text_of(notes(), 2).value_or("<none>");
    EXPECT_EQ(stored_text_of(notes(), 1), "买菜");
}

} // namespace
} // namespace pindrel::e2e
