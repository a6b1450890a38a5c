// A note of one very long unbroken line: its window is on screen within a second, the
// program ends within a second of SIGTERM with the pointer over the text, and the text
// comes back whole.
#include "harness.h"

#include <csignal>
#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

TEST(LongText, ALineOfTwoMillionCharactersOpensAndEndsWithinASecond) {
    XServer x;
    Sandbox home;
    const fs::path notes = home.data_dir() / "notes.json";
    const QRect at(120, 100, 340, 380);
    const std::string line(2'000'000, 'x');
    write_text(notes, Json::array({paper_note(1, line, at)}).dump());

    const auto started = Clock::now();
    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 1);
    const auto shown = Clock::now();
    ASSERT_TRUE(wins) << app.stderr_text();
    EXPECT_LT(shown - started, 1s);

    ASSERT_EQ(x.move_pointer(at.topLeft() + NOTE_BODY.center()), 0);
    app.signal(SIGTERM);
    const auto signalled = Clock::now();
    EXPECT_EQ(app.wait(5s), 0) << app.stderr_text();
    EXPECT_LT(Clock::now() - signalled, 1s);
    EXPECT_EQ(stored_text(notes), line);
}

} // namespace
} // namespace pindrel::e2e
