// `pindrel --quit`, the installer's way to close the running program before it replaces
// it: through the command channel the running program saves what was just typed, as its
// menu's quit does, and ends; the asking process returns once it has ended. Without a
// running program it returns at once and touches nothing; other arguments are ignored.
#include "harness.h"

#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

class QuitTest : public ::testing::Test {
protected:
    Process ask(const std::vector<std::string>& args) const {
        EnvChanges env = home.env();
        for (const auto& [k, v] : x.env())
            env[k] = v;
        return Process(program_path(), args, env, fs::path{}, home.root() / "ask-stderr.txt");
    }
    fs::path notes() const { return home.data_dir() / "notes.json"; }

    XServer x;
    Sandbox home;
};

TEST_F(QuitTest, TheRunningProgramSavesTheTypedTextAndEndsBeforeTheAskerReturns) {
    // An argument the program does not know changes nothing.
    Process app = start_program(x, home, {});
    auto wins = x.wait_for_windows(app.pid(), 1);
    ASSERT_TRUE(wins) << app.stderr_text();
    Process ignored = ask({"--no-such-option"});
    ASSERT_EQ(ignored.wait(20s), 0) << "a second instance did not just end";
    const Window note = wins->front();
    ASSERT_TRUE(wait_until([&] { return stored_text(notes()) == ""; }));

    ASSERT_EQ(x.click_to_focus(note.geometry.topLeft() + NOTE_BODY.center(), note), 0);
    ASSERT_EQ(x.type_text("kept at quit"), 0);
    Process asker = ask({"--quit"});
    const auto asked = asker.wait(30s);
    ASSERT_TRUE(asked) << "--quit never returned";
    EXPECT_EQ(*asked, 0) << read_text(home.root() / "ask-stderr.txt").value_or("");
    // By then the program has ended, with everything saved.
    EXPECT_EQ(app.wait(5s), 0);
    EXPECT_EQ(stored_text(notes()), "kept at quit");
    EXPECT_FALSE(fs::exists(home.data_dir() / "notes.json.tmp"));
    EXPECT_TRUE(x.windows(app.pid()).empty());

    // Nothing runs now: the asker ends at once, and a later start shows the note again.
    Process nobody = ask({"--quit"});
    EXPECT_EQ(nobody.wait(10s), 0);
    Process again = start_program(x, home);
    ASSERT_TRUE(x.wait_for_windows(again.pid(), 1)) << again.stderr_text();
    EXPECT_EQ(stored_text(notes()), "kept at quit");
}

TEST_F(QuitTest, WithoutARunningProgramTheAskerTouchesNoFolder) {
    fs::remove_all(home.appdata());
    Process asker = ask({"--quit"});
    EXPECT_EQ(asker.wait(10s), 0) << read_text(home.root() / "ask-stderr.txt").value_or("");
    EXPECT_FALSE(fs::exists(home.appdata()));
    EXPECT_TRUE(x.windows().empty());
}

} // namespace
} // namespace pindrel::e2e
