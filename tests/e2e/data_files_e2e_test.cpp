// The program's files where users and other programs move them: a notes.json that is a
// link into a synced folder, a data folder removed while the program runs, and a FIFO
// where a card file of the cache was.
#include "harness.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace pindrel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Left, top, width and height, so the right edge is at 120 + 340 = 460; a second note shifted by
// 400 starts at 520 and leaves 60 pixels between the two.
const QRect AT(120, 100, 340, 380);

// Starts the program, waits for its one note and clicks into its text.
struct TypingInto {
    // gtest's ASSERT macros cannot be used in a constructor, so a failed step throws, which gtest
    // reports as a failed test.
    TypingInto(XServer& x, Sandbox& home) : app(start_program(x, home)) {
        auto wins = x.wait_for_windows(app.pid(), 1);
        if (!wins)
            throw std::runtime_error("no note window: " + app.stderr_text());
        if (x.click_to_focus(wins->front().geometry.topLeft() + NOTE_BODY.center(),
                             wins->front()) != 0)
            throw std::runtime_error("the note's text takes no focus");
    }
    Process app;
};

TEST(DataFiles, ALinkedNotesFileStaysALinkAndItsTargetHoldsTheSave) {
    XServer x;
    Sandbox home;
    const fs::path notes = home.data_dir() / "notes.json";
    const fs::path target = home.root() / "sync" / "notes.json";
    write_text(target, Json::array({paper_note(1, "", AT)}).dump());
    // create_symlink makes no parent folders, so the data folder has to exist before the link goes
    // into it.
    fs::create_directories(home.data_dir());
    fs::create_symlink(target, notes);

    TypingInto note(x, home);
    ASSERT_EQ(x.type_text("linked"), 0);
    // Read through the target's own path: a save that put a regular file in the link's place would
    // leave the old empty text here.
    EXPECT_TRUE(wait_until([&] { return stored_text(target) == "linked"; }))
        << stored_text(target).value_or("<no text>");
    EXPECT_TRUE(fs::is_symlink(notes));
    EXPECT_EQ(fs::read_symlink(notes), target);
    EXPECT_EQ(note.app.stop(), 0);
    // Checked again after the exit, since a save made while quitting could replace the link too.
    EXPECT_TRUE(fs::is_symlink(notes));
    EXPECT_EQ(stored_text(target), "linked");
}

TEST(DataFiles, ADataFolderRemovedWhileRunningIsMadeAgainByTheNextSave) {
    XServer x;
    Sandbox home;
    const fs::path notes = home.data_dir() / "notes.json";
    write_text(
        notes,
        Json::array({paper_note(1, "kept", AT), paper_note(2, "", AT.translated(400, 0))}).dump());

    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 2);
    ASSERT_TRUE(wins) << app.stderr_text();
    fs::remove_all(home.data_dir());
    ASSERT_FALSE(fs::exists(home.data_dir()));

    // The order of the windows is not relied on: note 2 was stored at x 520 and note 1 at 120, so
    // the one further right is the empty note.
    const Window& empty =
        wins->front().geometry.x() > wins->back().geometry.x() ? wins->front() : wins->back();
    ASSERT_EQ(x.click_to_focus(empty.geometry.topLeft() + NOTE_BODY.center(), empty), 0);
    ASSERT_EQ(x.type_text("again"), 0);
    EXPECT_TRUE(wait_until([&] { return stored_text_of(notes, 2) == "again"; }))
        << read_text(notes).value_or("<no notes file>");
    // Nobody typed into note 1 and its file was deleted, so its text can only come from what the
    // running program still held.
    EXPECT_EQ(stored_text_of(notes, 1), "kept");
    EXPECT_TRUE(app.running());
}

TEST(DataFiles, AFifoAtACardFileIsAMissAndTheNoteOpensWithinASecond) {
    XServer x;
    Sandbox home;
    const fs::path notes = home.data_dir() / "notes.json";
    const fs::path cache = home.home() / "cache" / "pindrel";
    write_text(notes, Json::array({paper_note(1, "a card", AT)}).dump());
    {
        Process first = start_program(x, home);
        ASSERT_TRUE(x.wait_for_windows(first.pid(), 1)) << first.stderr_text();
        ASSERT_EQ(first.stop(), 0);
    }
    // The paths are gathered first because changing a folder during its iteration leaves
    // unspecified what the iterator still returns.
    std::vector<fs::path> cards;
    for (const auto& e : fs::directory_iterator(cache))
        if (e.path().filename().string().rfind("card-", 0) == 0)
            cards.push_back(e.path());
    // With no card the loop below would do nothing, and the test would pass without ever meeting a
    // FIFO.
    ASSERT_FALSE(cards.empty()) << "the first run kept no card file";
    for (const fs::path& card : cards) {
        fs::remove(card);
        // mkfifo fails on an existing path, hence the removal. Opening a FIFO to read blocks until
        // a writer comes, and none ever does here.
        ASSERT_EQ(::mkfifo(card.c_str(), 0600), 0);
    }

    const auto started = Clock::now();
    Process app = start_program(x, home);
    ASSERT_TRUE(x.wait_for_windows(app.pid(), 1)) << app.stderr_text();
    EXPECT_LT(Clock::now() - started, 1s);
    EXPECT_EQ(app.stop(), 0);
    EXPECT_EQ(stored_text(notes), "a card");
}

} // namespace
} // namespace pindrel::e2e
