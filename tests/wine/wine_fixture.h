#pragma once
// The Windows program, pindrel.exe, under Wine on a private X server: one prefix per test
// binary (making one takes a while), emptied of the program's traces before each test.
#include "harness.h"

#include <gtest/gtest.h>

namespace pindrel::e2e {

class WineProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static XServer& x() { return *_x; }
    static WinePrefix& prefix() { return *_prefix; }
    static fs::path exe() { return PINDREL_WINDOWS_EXE; }
    fs::path notes() const { return prefix().data_dir() / "notes.json"; }
    fs::path config() const { return prefix().data_dir() / "config.json"; }

    // The program started in the prefix, and its note windows once `count` are shown.
    Process start(const EnvChanges& extra = {}) const { return prefix().start(exe(), extra); }
    std::optional<std::vector<Window>>
    wait_for_notes(std::size_t count, std::chrono::milliseconds timeout = 30s) const;
    // The windows of the program on the screen (Wine's own windows are never mapped).
    std::vector<Window> shown() const { return x().windows(); }

    void click(QPoint at, int button = 1) const;
    void pointer(QPoint at) const;
    // The menu opened with a right click at `at` on a note: its window once it is shown.
    std::optional<Window> open_menu(QPoint at) const;

    // The windows of other processes as Windows sees them, from a probe run in the prefix.
    struct NativeWindow {
        QRect geometry;
        bool topmost = false;
        bool layered = false;
    };
    std::vector<NativeWindow> native_windows() const;

private:
    static inline XServer* _x = nullptr;
    static inline WinePrefix* _prefix = nullptr;
};

// A note record of the stored form, in the default style unless changed.
Json note_record(int id, const QRect& r, const std::string& text = "");

} // namespace pindrel::e2e
