// Typed text reaches the notes file after the typing pause, not per key, and comes back
// on the screen after a restart.
#include "harness.h"

#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

class TypingTest : public ::testing::Test {
protected:
    XServer x;
    Sandbox home;
    fs::path notes() const { return home.data_dir() / "notes.json"; }
};

TEST_F(TypingTest, TextIsSavedAfterThePauseAndShownAfterARestart) {
    const std::string chinese = "你好，世界";
    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << app.stderr_text();
    const Window note = wins->front();
    ASSERT_TRUE(wait_until([&] { return stored_text(notes()) == ""; }));
    const std::string before = read_text(notes()).value();

    // Click into the body, then type two lines, one of them in Chinese.
    const QPoint click = note.geometry.topLeft() + NOTE_BODY.center();
    ASSERT_EQ(x.click_to_focus(click, note), 0);
    ASSERT_EQ(x.xdotool({"type", "--delay", "40", "Hello, note"}), 0);
    ASSERT_EQ(x.xdotool({"key", "Return"}), 0);
    ASSERT_EQ(x.type_text(chinese), 0);
    const auto typed = Clock::now();

    // The file changes once, after the pause, and then holds the whole text.
    ASSERT_TRUE(wait_until([&] { return read_text(notes()) != before; }, 5s))
        << "the typed text was never saved";
    const auto saved = Clock::now();
    EXPECT_GE(saved - typed, 450ms) << "saved while typing or without the pause";
    ASSERT_TRUE(wait_until([&] { return stored_text(notes()) == "Hello, note\n你好，世界"; }, 2s))
        << stored_text(notes()).value_or("<no text>");
    // Written literally in UTF-8, the line break as an escape.
    const std::string raw = read_text(notes()).value();
    EXPECT_NE(raw.find("\"text\": \"Hello, note\\n你好，世界\""), std::string::npos) << raw;

    // What the body shows, with the pointer off the note.
    ASSERT_EQ(x.move_pointer(QPoint(5, 5)), 0);
    const QImage shown = x.screenshot(NOTE_BODY.translated(note.geometry.topLeft()));
    const fs::path shown_file = save_artifact(shown, "typed.png");
    ASSERT_GT(drawn_pixels(shown), 150) << "no text on screen: " << shown_file;
    app.stop();

    // The file as another writer would leave it, all on one line: a save by the program
    // would lay it out anew.
    const std::string stored = read_json(notes()).value().dump();
    ASSERT_NE(stored, read_text(notes()).value());
    write_text(notes(), stored);
    Process again = start_program(x, home);
    auto wins2 = x.wait_for_windows(again.pid(), 1);
    ASSERT_TRUE(wins2) << again.stderr_text();
    ASSERT_EQ(wins2->front().geometry, note.geometry);
    QImage restored;
    // Only the text caret of the focused editor may differ.
    const bool same = wait_until(
        [&] {
            restored = x.screenshot(NOTE_BODY.translated(note.geometry.topLeft()));
            return count_differing(shown, restored) <= 80;
        },
        5s);
    const fs::path restored_file = save_artifact(restored, "restored.png");
    EXPECT_TRUE(same) << "the restored note shows other text: " << shown_file << " "
                      << restored_file;

    // Opening a note is no edit: the first save after the start is the one of a later
    // edit, so the backup that save makes is the file as the start found it.
    ASSERT_EQ(x.click_to_focus(click, wins2->front()), 0);
    ASSERT_EQ(x.xdotool({"key", "ctrl+End"}), 0);
    ASSERT_EQ(x.xdotool({"type", "!"}), 0);
    ASSERT_TRUE(wait_until([&] { return stored_text(notes()) == "Hello, note\n你好，世界!"; }))
        << stored_text(notes()).value_or("<no text>");
    EXPECT_EQ(read_text(home.data_dir() / "notes.backup.json"), stored);
}

} // namespace
} // namespace pindrel::e2e
