// A resting note keeps no copy of its pixels (the X server shows what it last put on the
// screen), and whatever asks it to paint again, a window that covered it and went or the
// pointer passing over it, brings back exactly the note it showed before.
// gtest before Xlib, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "harness.h"

#include <X11/Xlib.h>
#include <fstream>
#include <string>

namespace pindrel::e2e {
namespace {

const QRect TEXT_NOTE(40, 40, 340, 380);
const QRect TODO_NOTE(860, 60, 340, 380);
const QPoint AWAY(640, 780); // over neither note nor its shadow

// The shared memory the program maps: with MIT-SHM, the windows' own copies of their
// pixels, which the X server maps too.
long shared_pixels_kb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("RssShmem:", 0) == 0)
            return std::stol(line.substr(9));
    return -1;
}

// With the Composite extension the X server keeps the pixels of a window whose depth
// differs from its parent's (the note's, with an alpha channel) by itself; without it
// the note is asked to paint what comes back into view.
class RestingPixelsTest : public ::testing::TestWithParam<Composite> {
protected:
    void SetUp() override {
        Json todo = paper_note(2, "", TODO_NOTE);
        todo["mode"] = "todo";
        todo["todos"] = Json::array({{{"text", "milk"}, {"done", false}},
                                     {{"text", "bread"}, {"done", true}},
                                     {{"text", "你好"}, {"done", false}}});
        write_text(
            home.data_dir() / "notes.json",
            Json::array({paper_note(1, "Note 1: milk, bread, 你好", TEXT_NOTE), todo}).dump(2));
        ASSERT_EQ(x.move_pointer(AWAY), 0);
        app.emplace(start_program(x, home));
        ASSERT_TRUE(x.wait_for_windows(app->pid(), 2)) << app->stderr_text();
        // Both notes drawn and at rest: the shared copies are given back.
        ASSERT_TRUE(wait_until([&] { return shared_pixels_kb(app->pid()) == 0; }, 10s))
            << shared_pixels_kb(app->pid()) << " kB of shared pixels kept";
        text_before = x.screenshot(TEXT_NOTE);
        todo_before = x.screenshot(TODO_NOTE);
    }

    // Both notes show what they showed at rest.
    bool as_before() const {
        return x.screenshot(TEXT_NOTE) == text_before && x.screenshot(TODO_NOTE) == todo_before;
    }
    void save_shots(const std::string& what) const {
        save_artifact(x.screenshot(TEXT_NOTE), what + "-text.png");
        save_artifact(x.screenshot(TODO_NOTE), what + "-todo.png");
    }

    XServer x{QSize(1280, 800), GetParam()};
    Sandbox home;
    std::optional<Process> app;
    QImage text_before, todo_before;
};

TEST_P(RestingPixelsTest, ANoteUncoveredPaintsWhatItShowedBefore) {
    Display* dpy = x.connection();
    // A plain strip across the middle of both notes, in a colour neither has: a part of
    // a window comes back into view (a window covered whole is painted whole anyway).
    const QRect over(0, 150, x.size().width(), 100);
    const ::Window cover = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), over.x(), over.y(),
                                               over.width(), over.height(), 0, 0, 0xC02080);
    XMapWindow(dpy, cover);
    XSync(dpy, False);
    ASSERT_TRUE(wait_until([&] { return x.screenshot(TEXT_NOTE).pixel(170, 150) == 0xFFC02080u; }));
    XDestroyWindow(dpy, cover);
    XSync(dpy, False);
    const bool back = wait_until([&] { return as_before(); }, 5s);
    if (!back)
        save_shots("uncovered");
    EXPECT_TRUE(back) << "a note uncovered shows other pixels than before it was covered";
    // And once it rests again, the new copy goes too.
    EXPECT_TRUE(wait_until([&] { return shared_pixels_kb(app->pid()) == 0; }, 5s));
}

TEST_P(RestingPixelsTest, APointerPassingOverPaintsTheNoteWholeAgain) {
    // The hover draws the card's buttons and a row's delete mark: updates of parts of
    // the window, which a note without its copy must paint whole.
    // The text note's close button, the to-do note's first row.
    for (const QPoint at : {TEXT_NOTE.topLeft() + QPoint(TEXT_NOTE.width() - 20, 23),
                            TODO_NOTE.topLeft() + QPoint(170, 125)}) {
        ASSERT_EQ(x.move_pointer(at), 0);
        ASSERT_TRUE(wait_until([&] { return !as_before(); }, 5s))
            << "the pointer over the note changes nothing it shows";
        ASSERT_EQ(x.move_pointer(AWAY), 0);
        const bool back = wait_until([&] { return as_before(); }, 5s);
        if (!back)
            save_shots("hovered");
        EXPECT_TRUE(back) << "the note shows other pixels than before the pointer passed";
    }
}

INSTANTIATE_TEST_SUITE_P(Server, RestingPixelsTest,
                         ::testing::Values(Composite::On, Composite::Off), [](const auto& info) {
                             return info.param == Composite::On ? "Composite" : "NoComposite";
                         });

} // namespace
} // namespace pindrel::e2e
