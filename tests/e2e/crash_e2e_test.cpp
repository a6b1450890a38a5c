// The program killed without warning, over and over, while it types, switches modes and
// ticks items: the notes file is always a whole list, it never falls behind a save that
// had completed, and it holds exactly what was typed up to some moment.
#include "harness.h"

#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace pindrel::e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int KILLS = 200;
const QPoint NOTE_SEGMENT(129, 63);
const QPoint TODO_SEGMENT(211, 63);
const QPoint FIRST_CHECK(22 + 26, 98 + 6 + 21);

// Notes 1 and 2 are typed into; note 3 switches modes and ticks its one item.
const char* SEED = R"([
  {"id": 1, "text": "", "mode": "note", "x": 20, "y": 20, "w": 340, "h": 380},
  {"id": 2, "text": "", "mode": "note", "x": 400, "y": 20, "w": 340, "h": 380},
  {"id": 3, "text": "", "mode": "todo", "todos": [{"text": "一", "done": false}],
   "x": 780, "y": 20, "w": 340, "h": 380}
])";

struct Typed {
    std::string note1, note2;
};

// The texts of notes 1 and 2; nullopt unless the file is a whole list of the three notes
// with the types they were given.
std::optional<Typed> texts_of(const std::optional<Json>& file) {
    if (!file || !file->is_array() || file->size() != 3)
        return std::nullopt;
    const Json& n3 = (*file)[2];
    for (int i = 0; i < 3; ++i) {
        const Json& n = (*file)[i];
        if (!n.is_object() || n.value("id", 0) != i + 1 || !n.contains("text") ||
            !n["text"].is_string())
            return std::nullopt;
    }
    if (!n3.contains("mode") || !n3["mode"].is_string() || !n3.contains("todos") ||
        !n3["todos"].is_array() || n3["todos"].size() != 1 || !n3["todos"][0].is_object() ||
        !n3["todos"][0].contains("done") || !n3["todos"][0]["done"].is_boolean())
        return std::nullopt;
    return Typed{(*file)[0]["text"].get<std::string>(), (*file)[1]["text"].get<std::string>()};
}

size_t age(const Typed& t) {
    return t.note1.size() + t.note2.size();
}

bool starts_with(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

std::string point(const QPoint& p) {
    return std::to_string(p.x()) + " " + std::to_string(p.y());
}

TEST(CrashStress, KilledAtRandomMomentsTheNotesFileIsAlwaysWholeAndCurrent) {
    XServer x;
    Sandbox home;
    const fs::path notes = home.data_dir() / "notes.json";
    const fs::path backup = home.data_dir() / "notes.backup.json";
    write_text(notes, SEED);
    std::mt19937 rng(20240611);
    const auto pick = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };

    Typed base{"", ""};
    int kills_while_starting = 0, kills_while_working = 0, partial_backups = 0, saves_seen = 0;
    const auto started = Clock::now();
    for (int round = 0; round < KILLS; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Process app = start_program(x, home);
        std::optional<Typed> last_seen = base;
        std::string planned1, planned2; // what this round types into notes 1 and 2
        std::unique_ptr<Process> input;

        Clock::time_point kill_at;
        if (round % 5 == 4) {
            // Somewhere in start-up: loading, opening the windows, the first layouts.
            kill_at = Clock::now() + std::chrono::milliseconds(pick(0, 400));
            ++kills_while_starting;
        } else {
            auto wins = x.wait_for_windows(app.pid(), 3);
            ASSERT_TRUE(wins) << app.stderr_text();
            // One script of several steps; it is cut off by the kill wherever it is. (type
            // takes the rest of its command line as text, so every step is its own run.)
            std::string script = "true";
            for (int step = pick(2, 4); step > 0; --step) {
                const int what = pick(0, 4);
                if (what <= 2) {
                    const bool first = what != 2;
                    std::string word;
                    for (int n = pick(2, 6); n > 0; --n)
                        word += static_cast<char>('a' + pick(0, 25));
                    (first ? planned1 : planned2) += word;
                    const QPoint at = QPoint(first ? 20 : 400, 20) + NOTE_BODY.center();
                    script += "; xdotool mousemove " + point(at) + " click 1 key ctrl+End" +
                              "; xdotool type --delay " + std::to_string(pick(5, 15)) + " " + word;
                } else {
                    const QPoint origin(780, 20);
                    script += "; xdotool mousemove " + point(origin + TODO_SEGMENT) + " click 1" +
                              " mousemove " + point(origin + FIRST_CHECK) + " click 1";
                    if (pick(0, 1))
                        script += " mousemove " + point(origin + NOTE_SEGMENT) + " click 1";
                }
            }
            input = std::make_unique<Process>("/bin/sh", std::vector<std::string>{"-c", script},
                                              x.env());
            kill_at = Clock::now() + std::chrono::milliseconds(pick(0, 1100));
            ++kills_while_working;
        }

        // Every read between the saves sees a completed save.
        while (Clock::now() < kill_at) {
            if (auto seen = texts_of(read_json(notes))) {
                if (age(*seen) > age(*last_seen))
                    ++saves_seen;
                last_seen = seen;
            } else {
                FAIL() << "the notes file is not a whole list while the program runs:\n"
                       << read_text(notes).value_or("<missing>");
            }
            std::this_thread::sleep_for(3ms);
        }
        app.signal(SIGKILL);
        ASSERT_TRUE(app.wait(5s));
        input.reset();
        // A key that xdotool held down when it was killed would repeat into the next run.
        std::vector<std::string> keys{"keyup", "ctrl", "End"};
        for (char c = 'a'; c <= 'z'; ++c)
            keys.emplace_back(1, c);
        x.xdotool(keys);

        const std::string raw = read_text(notes).value_or("<missing>");
        const auto now = texts_of(read_json(notes));
        ASSERT_TRUE(now) << "the notes file is no whole list after the kill:\n" << raw;
        EXPECT_GE(age(*now), age(*last_seen)) << "older than a save seen before the kill";
        // The text of the round before, then some of what this round typed, in order.
        ASSERT_TRUE(starts_with(now->note1, base.note1) &&
                    starts_with(base.note1 + planned1, now->note1))
            << now->note1 << " | " << base.note1 << " + " << planned1;
        ASSERT_TRUE(starts_with(now->note2, base.note2) &&
                    starts_with(base.note2 + planned2, now->note2))
            << now->note2 << " | " << base.note2 << " + " << planned2;
        if (fs::exists(backup) && !read_json(backup))
            ++partial_backups;
        base = *now;
    }
    const auto took = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started);

    // The program itself opens what the kills left behind.
    Process app = start_program(x, home);
    EXPECT_TRUE(x.wait_for_windows(app.pid(), 3)) << app.stderr_text();
    app.stop();
    EXPECT_GT(age(base), 0u) << "no typing ever reached the file";
    std::printf("%d kills (%d while starting, %d while working) in %llds; %d saves seen; text "
                "kept: %zu characters; backup cut short by %d kills\n",
                KILLS, kills_while_starting, kills_while_working,
                static_cast<long long>(took.count()), saves_seen, age(base), partial_backups);
    // The backup takes its new contents in one step: no kill leaves it cut short.
    EXPECT_EQ(partial_backups, 0);
}

} // namespace
} // namespace pindrel::e2e
