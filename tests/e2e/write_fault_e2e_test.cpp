// The program against a data folder that turns read-only while the user types: nothing
// is shown, nothing is lost, and the first save once the folder is writable again
// stores everything typed.
#include "../core/write_faults_posix.h"
#include "harness.h"

#include <gtest/gtest.h>
#include <thread>

namespace pindrel::e2e {
namespace {

TEST(WriteFault, TextTypedIntoAReadOnlyFolderIsSavedOnceItIsWritable) {
    XServer x;
    Sandbox home;
    const fs::path notes = home.data_dir() / "notes.json";
    // Qt's own note about a missing runtime folder would hide a message of the program.
    const fs::path runtime = home.root() / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    Process app = start_program(x, home, {{"XDG_RUNTIME_DIR", runtime.string()}});
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << app.stderr_text();
    ASSERT_TRUE(wait_until([&] { return stored_text(notes) == ""; }));
    const std::string before = read_text(notes).value();

    const QPoint click = wins->front().geometry.topLeft() + NOTE_BODY.center();
    ASSERT_EQ(x.click_to_focus(click, wins->front()), 0);

    testing::ReadOnlyFolder fault(home.data_dir());
    if (!fault.unavailable.empty())
        GTEST_SKIP() << fault.unavailable;
    ASSERT_EQ(x.type_text("abc 读写"), 0);
    // Long past the save delay: the save was tried and refused.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(app.running());
    EXPECT_EQ(read_text(notes), before);
    EXPECT_FALSE(fs::exists(home.data_dir() / "notes.json.tmp"));

    fault.lift();
    ASSERT_EQ(x.xdotool({"type", "--delay", "40", "!"}), 0);
    EXPECT_TRUE(wait_until([&] { return stored_text(notes) == "abc 读写!"; }, 3s))
        << stored_text(notes).value_or("<no text>");
    EXPECT_EQ(read_text(home.data_dir() / "notes.backup.json"), before);
    EXPECT_TRUE(app.running());
    EXPECT_EQ(app.stderr_text(), "");
}

} // namespace
} // namespace pindrel::e2e
