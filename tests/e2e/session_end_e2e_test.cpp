// The end of a session while the last typing waits for its save: the program saves
// before it ends, whichever way the end arrives.
#include "harness.h"

#include <csignal>
#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

class SessionEndTest : public ::testing::TestWithParam<int> {
protected:
    // Starts the program and types `text` into its note; the notes file still holds the
    // empty note when this returns.
    Process start_and_type(const std::string& text) {
        Process app = start_program(*x, home);
        auto wins = x->wait_for_windows(app.pid(), 1);
        EXPECT_TRUE(wins) << app.stderr_text();
        if (!wins)
            return app;
        EXPECT_TRUE(wait_until([&] { return stored_text(notes()) == ""; }));
        const QPoint click = wins->front().geometry.topLeft() + NOTE_BODY.center();
        x->click_to_focus(click, wins->front());
        x->type_text(text, 20);
        return app;
    }
    fs::path notes() const { return home.data_dir() / "notes.json"; }

    std::unique_ptr<XServer> x = std::make_unique<XServer>();
    Sandbox home;
};

TEST_P(SessionEndTest, SignalRightAfterTypingSavesTheTextAndEndsNormally) {
    Process app = start_and_type("last words 末");
    const auto typed = Clock::now();
    app.signal(GetParam());
    const auto signalled = Clock::now();
    EXPECT_LT(signalled - typed, 300ms);
    EXPECT_EQ(app.wait(5s), 0) << app.stderr_text();
    EXPECT_EQ(stored_text(notes()), "last words 末");
    EXPECT_TRUE(fs::exists(home.data_dir() / "config.json")); // saved as quitting saves
}

INSTANTIATE_TEST_SUITE_P(Signals, SessionEndTest, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM  ? "Term"
                                                : info.param == SIGHUP ? "Hangup"
                                                                       : "Interrupt");
                         });

} // namespace
} // namespace pindrel::e2e

namespace pindrel::e2e {
namespace {

// The display goes away with the session (the X server ends): Qt ends the
// process, and the text typed last is saved first.
TEST_F(SessionEndTest, DisplayGoingAwaySavesTheText) {
    Process app = start_and_type("gone with the display");
    x.reset();
    EXPECT_TRUE(app.wait(5s).has_value());
    EXPECT_EQ(stored_text(notes()), "gone with the display") << app.stderr_text();
}

} // namespace
} // namespace pindrel::e2e
