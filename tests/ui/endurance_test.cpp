// A long session through the program's own objects: ten thousand edits over twenty
// notes, then quitting. The files hold every edit, and memory stops growing once the
// session is under way.
#include "app_fixture.h"
#include "core/os/heap_release.h"
#include "probes.h"
#include "render/draw/raster.h"
#include "ui/note/todo_entry.h"
#include "ui/todo/todo_canvas.h"

#include <QCoreApplication>
#include <QTextEdit>
#include <cstdio>
#include <random>

namespace pindrel::test {
namespace {

constexpr int NOTES = 20;
constexpr int EDITS = 10000;
constexpr int WARM_UP = 1000;

// What the program holds once it rests: it hands freed memory back when idle, so the
// allocator's free lists are not counted.
long resident_kb() {
    release_raster_scratch();
    platform::release_freed_memory();
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// What each note should hold after the edits.
struct Expected {
    std::string text;
    std::vector<std::pair<std::string, bool>> todos; // text, done
    std::string mode = "note";
    bool pinned = true;
};

class EnduranceTest : public AppFixture {};

TEST_F(EnduranceTest, TenThousandEditsAreAllStoredAndMemoryLevelsOff) {
    Json seed = Json::array();
    for (int id = 1; id <= NOTES; ++id)
        seed.push_back({{"id", id},
                        {"text", ""},
                        {"todos", Json::array()},
                        {"mode", "note"},
                        {"pinned", true},
                        {"x", 20 * id},
                        {"y", 10 * id},
                        {"w", 340},
                        {"h", 380}});
    store_notes(seed);
    start();
    ASSERT_EQ(app->windows.size(), static_cast<size_t>(NOTES));
    // Every note laid out once.
    ASSERT_TRUE(wait_for(
        [&] {
            for (std::size_t i = 0; i < app->windows.size(); ++i) {
                if (probe(note(i)).first_layout_pending())
                    return false;
            }
            return true;
        },
        30000));

    // A resting note gives its window pixels back; both figures are taken with every
    // note's pixels in place, so that only what the edits left behind differs.
    auto with_all_pixels_kb = [&] {
        for (const auto& [id, window] : app->windows)
            window->window()->repaint();
        return resident_kb();
    };
    std::vector<Expected> expected(NOTES);
    std::mt19937 rng(7);
    long warm_kb = 0;
    size_t persists = 0;
    for (int edit = 0; edit < EDITS; ++edit) {
        const int i = std::uniform_int_distribution<int>(0, NOTES - 1)(rng);
        const int what = std::uniform_int_distribution<int>(0, 99)(rng);
        NoteWindow& n = note(static_cast<size_t>(i));
        Expected& e = expected[static_cast<size_t>(i)];
        if (what < 80) {
            const char c = static_cast<char>('a' + edit % 26);
            body_editor(n)->moveCursor(QTextCursor::End);
            QTest::keyClick(body_editor(n), c);
            e.text += c;
        } else if (what < 88) {
            // The list stays short: items come, are ticked and go, as in daily use.
            if (e.mode != "todo") {
                n.press_control(CardControl::todo);
                e.mode = "todo";
            } else if (e.todos.size() < 4) {
                const std::string item = "item " + std::to_string(edit);
                todo_entry(n).setText(QString::fromStdString(item));
                press_return(n);
                e.todos.push_back({item, false});
            } else {
                const bool tick = edit % 2 == 0;
                QWidget* rows = todo_list(n).viewport();
                const int x = tick ? 26 : rows->width() - 26;
                QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(x, 6 + 42 / 2));
                if (tick)
                    e.todos.front().second = !e.todos.front().second;
                else
                    e.todos.erase(e.todos.begin());
            }
        } else if (what < 94) {
            n.press_control(e.mode == "note" ? CardControl::todo : CardControl::note);
            e.mode = e.mode == "note" ? "todo" : "note";
        } else if (what < 98) {
            n.press_control(CardControl::pin);
            e.pinned = !e.pinned;
        } else {
            n.save(); // as the delayed save does when it fires
        }
        QCoreApplication::processEvents();
        // The fixture keeps a copy of every file written; only their number is of use here.
        persists += writes.size();
        writes.clear();
        if (edit + 1 == WARM_UP)
            warm_kb = with_all_pixels_kb();
    }
    QCoreApplication::processEvents();
    const long end_kb = with_all_pixels_kb();
    app->quit_app();

    const auto stored = stored_notes();
    ASSERT_TRUE(stored && stored->is_array());
    ASSERT_EQ(stored->size(), static_cast<size_t>(NOTES));
    for (int i = 0; i < NOTES; ++i) {
        SCOPED_TRACE("note " + std::to_string(i + 1));
        const Json& r = (*stored)[static_cast<size_t>(i)];
        const Expected& e = expected[static_cast<size_t>(i)];
        EXPECT_EQ(r["id"], i + 1);
        EXPECT_EQ(r["text"], e.text);
        EXPECT_EQ(r["mode"], e.mode);
        EXPECT_EQ(r["pinned"], e.pinned);
        ASSERT_EQ(r["todos"].size(), e.todos.size());
        for (size_t k = 0; k < e.todos.size(); ++k)
            EXPECT_EQ(r["todos"][k],
                      Json({{"text", e.todos[k].first}, {"done", e.todos[k].second}}));
    }
    // The backup is the file of the save before the last one: a whole list of all notes.
    const auto backup = read_file(backup_file());
    ASSERT_TRUE(backup);
    const auto backup_notes = parse_stored_text(*backup);
    ASSERT_TRUE(backup_notes && backup_notes->is_array());
    EXPECT_EQ(backup_notes->size(), static_cast<size_t>(NOTES));
    EXPECT_TRUE(fs::exists(config_file()));

#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer holds freed memory back on purpose; resident memory says nothing here.
    GTEST_SKIP() << "memory growth is not measured under AddressSanitizer";
#endif
    ASSERT_GT(warm_kb, 0);
    const double growth = double(end_kb - warm_kb) / double(warm_kb);
    std::printf("resident memory: %ld kB after %d edits, %ld kB after %d (%+.1f %%); %zu "
                "persists\n",
                warm_kb, WARM_UP, end_kb, EDITS, growth * 100, persists);
    EXPECT_LE(growth, 0.10);
}

} // namespace
} // namespace pindrel::test
