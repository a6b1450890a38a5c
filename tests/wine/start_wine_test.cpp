// pindrel.exe under Wine: the first start, the single-instance mutex, typing saved after
// the pause into the data folder under %APPDATA% (atomic replace, backup), Chinese text
// drawn with the fonts the program finds there, and quitting from the menu.
#include "wine_fixture.h"

namespace pindrel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// A point on the card left of the body, clear of the header's buttons.
const QPoint ON_CARD(10, 200);
// The entry 退出应用 in the menu's window.
const QPoint QUIT_ENTRY(100, 308);

const std::string FIRST_NOTES = [] {
    const char* data = std::getenv("PINDREL_TEST_DATA");
    return read_text(fs::path(data ? data : "") / "first_start_notes.json")
        .value_or("<no fixture>");
}();

using StartTest = WineProgram;

TEST_F(StartTest, FirstStartShowsOneNoteAndStoresItInAppdata) {
    Process app = start();
    auto wins = wait_for_notes(1);
    ASSERT_TRUE(wins) << "windows: " << shown().size() << ", stderr: " << app.stderr_text();
    EXPECT_EQ(wins->front().geometry, QRect(170, 156, 340, 380));
    // The data folder is %APPDATA%\Pindrel of the prefix's user.
    ASSERT_TRUE(wait_until([&] { return fs::exists(notes()); }, 10s));
    EXPECT_EQ(read_text(notes()).value_or("<missing>"), FIRST_NOTES);
    EXPECT_FALSE(fs::exists(prefix().data_dir() / "notes.backup.json"));
    EXPECT_FALSE(fs::exists(prefix().data_dir() / "notes.json.tmp"));
    EXPECT_FALSE(fs::exists(config()));
    EXPECT_TRUE(app.running());
}

TEST_F(StartTest, ASecondStartEndsAtOnceAndTheFirstShowsItsNotesList) {
    Process first = start();
    ASSERT_TRUE(wait_for_notes(1)) << first.stderr_text();
    ASSERT_TRUE(wait_until([&] { return read_text(notes()) == FIRST_NOTES; }, 10s));

    Process second = start();
    const auto status = second.wait(20s);
    ASSERT_TRUE(status) << "the second instance is still running";
    EXPECT_EQ(*status, 0) << second.stderr_text();
    // The first program's note and its notes list, opened at the second start's call.
    EXPECT_TRUE(wait_until([&] { return shown().size() == 2; }, 10s)) << shown().size();
    EXPECT_EQ(read_text(notes()).value_or("<missing>"), FIRST_NOTES);
    EXPECT_FALSE(fs::exists(config()));
    EXPECT_TRUE(first.running());
}

TEST_F(StartTest, TypedTextIsSavedAfterThePauseAndShownAfterARestart) {
    Process app = start();
    auto wins = wait_for_notes(1);
    ASSERT_TRUE(wins) << app.stderr_text();
    const Window note = wins->front();
    ASSERT_TRUE(wait_until([&] { return stored_text(notes()) == ""; }, 10s));
    const std::string before = read_text(notes()).value();

    const QPoint in_body = note.geometry.topLeft() + NOTE_BODY.center();
    click_to_type(note, in_body);
    type("Hello, 春眠\n不觉晓 note");
    const auto typed = Clock::now();

    ASSERT_TRUE(wait_until([&] { return read_text(notes()) != before; }, 10s))
        << "the typed text was never saved";
    EXPECT_GE(Clock::now() - typed, 450ms) << "saved while typing or without the pause";
    ASSERT_TRUE(wait_until([&] { return stored_text(notes()) == "Hello, 春眠\n不觉晓 note"; }, 5s))
        << stored_text(notes()).value_or("<no text>");
    // The file was replaced, and the one before it kept as the backup.
    EXPECT_EQ(read_text(prefix().data_dir() / "notes.backup.json").value_or("<missing>"), before);
    EXPECT_FALSE(fs::exists(prefix().data_dir() / "notes.json.tmp"));

    pointer({5, 5});
    const QRect body = NOTE_BODY.translated(note.geometry.topLeft());
    QImage shown_text;
    ASSERT_TRUE(wait_until([&] { return drawn_pixels(shown_text = x().screenshot(body)) > 150; }))
        << "no text on screen: " << save_artifact(shown_text, "wine-typed.png");
    app.stop(9);
    ASSERT_TRUE(wait_until([&] { return shown().empty(); }, 10s));

    Process again = start();
    auto wins2 = wait_for_notes(1);
    ASSERT_TRUE(wins2) << again.stderr_text();
    EXPECT_EQ(wins2->front().geometry, note.geometry);
    QImage restored;
    // Only the text caret of the focused editor may differ.
    EXPECT_TRUE(wait_until(
        [&] { return count_differing(shown_text, restored = x().screenshot(body)) <= 80; }, 10s))
        << "the restored note shows other text: " << save_artifact(shown_text, "wine-typed.png")
        << " " << save_artifact(restored, "wine-restored.png");
}

TEST_F(StartTest, ChineseTextFromTheFileIsDrawnInItsOwnGlyphs) {
    // Two notes whose texts differ in every character: boxes for missing glyphs would
    // look the same in both.
    const QRect left(60, 100, 340, 380), right(560, 100, 340, 380);
    const std::string written = Json::array({paper_note(1, "春眠不觉晓，处处闻啼鸟。", left),
                                             paper_note(2, "白日依山尽，黄河入海流。", right)})
                                    .dump(2);
    write_text(notes(), written);
    Process app = start();
    ASSERT_TRUE(wait_for_notes(2)) << app.stderr_text();
    pointer({5, 5});
    QImage a, b;
    const bool drawn = wait_until(
        [&] {
            a = x().screenshot(NOTE_BODY.translated(left.topLeft()));
            b = x().screenshot(NOTE_BODY.translated(right.topLeft()));
            return drawn_pixels(a) > 300 && drawn_pixels(b) > 300;
        },
        15s);
    const fs::path fa = save_artifact(a, "wine-chinese-1.png"),
                   fb = save_artifact(b, "wine-chinese-2.png");
    ASSERT_TRUE(drawn) << "no text on screen: " << fa << " " << fb;
    EXPECT_GT(count_differing(a, b), 400)
        << "the same marks for different text: " << fa << " " << fb;
    // Opening the notes wrote nothing back: the first save after the start is the one of
    // a later edit, the second note's pin, and the backup it makes is the file as it was
    // written here, byte for byte (a save by the program lays it out anew).
    EXPECT_FALSE(fs::exists(prefix().data_dir() / "notes.backup.json"));
    click(right.topLeft() + QPoint(236, 23));
    ASSERT_TRUE(wait_until(
        [&] {
            const Json second = stored_record(notes(), 2);
            return second.is_object() && second.value("pinned", true) == false;
        },
        10s))
        << read_text(notes()).value_or("<missing>");
    EXPECT_EQ(read_text(prefix().data_dir() / "notes.backup.json").value_or("<missing>"), written);
    EXPECT_EQ(stored_text(notes(), 0), "春眠不觉晓，处处闻啼鸟。");
}

TEST_F(StartTest, StartingLeavesTheHeapIntact) {
    // Wine's heap checks: freed blocks are filled and every free is checked, so a block
    // freed twice or written after its free is reported on the standard error at once,
    // instead of corrupting the heap for a later crash now and then. Two notes: the
    // second one's card is drawn ahead on a worker thread, and both cards are shrunk
    // on two threads; those threads end before the second note is shown.
    const QRect left(60, 100, 340, 380), right(560, 100, 340, 380);
    write_text(notes(),
               Json::array({paper_note(1, "春眠不觉晓", left), paper_note(2, "处处闻啼鸟", right)})
                   .dump(2));
    Process app = start({{"WINEDEBUG", "-all,warn+heap"}});
    ASSERT_TRUE(wait_for_notes(2)) << app.stderr_text();
    pointer({5, 5});
    ASSERT_TRUE(wait_until([&] {
        return drawn_pixels(x().screenshot(NOTE_BODY.translated(right.topLeft()))) > 300;
    })) << "the second note was never drawn";
    const std::string said = app.stderr_text();
    EXPECT_EQ(said.find(":heap:"), std::string::npos) << said;
    EXPECT_TRUE(app.running()) << said;
}

TEST_F(StartTest, QuittingFromTheMenuEndsWithEverythingSaved) {
    const QRect r(200, 150, 340, 380);
    write_text(notes(), Json::array({paper_note(1, "kept", r)}).dump(2));
    Process app = start();
    const auto wins = wait_for_notes(1);
    ASSERT_TRUE(wins) << app.stderr_text();
    click_to_type(wins->front(), r.topLeft() + NOTE_BODY.center());
    ASSERT_EQ(x().xdotool({"key", "ctrl+End"}), 0);
    type(" and typed");
    // At once, well within the save delay.
    auto menu = open_menu(r.topLeft() + ON_CARD);
    ASSERT_TRUE(menu) << "no menu; windows: " << shown().size();
    click(menu->geometry.topLeft() + QUIT_ENTRY);
    const auto status = app.wait(20s);
    ASSERT_TRUE(status) << "still running after 退出应用";
    EXPECT_EQ(*status, 0) << app.stderr_text();
    EXPECT_EQ(stored_text(notes()), "kept and typed");
    const auto cfg = read_json(config());
    ASSERT_TRUE(cfg) << "no settings file after quitting";
    EXPECT_EQ((*cfg)["style"], "skeuo");
    EXPECT_TRUE(wait_until([&] { return shown().empty(); }, 10s));
}

} // namespace
} // namespace pindrel::e2e
