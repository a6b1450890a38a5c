// Notes of very long text: one unbroken line of 2 M characters, and 50 MB of ordinary
// lines. The window is on screen within a second, the program ends within a second of
// SIGTERM with the pointer over the text, and the text comes back whole.
#include "harness.h"

#include <csignal>
#include <gtest/gtest.h>

namespace pindrel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

std::string one_long_line() {
    return std::string(2'000'000, 'x');
}

// Lines of words as a long diary or a pasted log holds them, 50 MB in all.
std::string fifty_megabytes_of_lines() {
    const std::string line = "Buy milk and bread, then call the plumber about the tap ";
    std::string text;
    text.reserve(50'000'000 + 100);
    for (int i = 0; text.size() < 50'000'000; ++i)
        text += line + std::to_string(i) + '\n';
    return text;
}

struct LongText {
    const char* name;
    std::string (*make)();
};

class LongTextTest : public testing::TestWithParam<LongText> {};

TEST_P(LongTextTest, OpensAndEndsWithinASecond) {
    XServer x;
    Sandbox home;
    const fs::path notes = home.data_dir() / "notes.json";
    const QRect at(120, 100, 340, 380);
    const std::string text = GetParam().make();
    write_text(notes, Json::array({paper_note(1, text, at)}).dump());

    const auto started = Clock::now();
    Process app = start_program(x, home);
    auto wins = x.wait_for_windows(app.pid(), 1);
    const auto shown = Clock::now();
    ASSERT_TRUE(wins) << app.stderr_text();
    EXPECT_LT(shown - started, 1s);

    ASSERT_EQ(x.move_pointer(at.topLeft() + NOTE_BODY.center()), 0);
    app.signal(SIGTERM);
    const auto signalled = Clock::now();
    EXPECT_EQ(app.wait(10s), 0) << app.stderr_text();
    EXPECT_LT(Clock::now() - signalled, 1s);
    EXPECT_EQ(stored_text(notes), text);
}

INSTANTIATE_TEST_SUITE_P(Texts, LongTextTest,
                         testing::Values(LongText{"OneLineOfTwoMillionCharacters", one_long_line},
                                         LongText{"FiftyMegabytesOfLines",
                                                  fifty_megabytes_of_lines}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pindrel::e2e
