#pragma once
// The Windows program, pindrel.exe, under Wine on a private X server: one prefix per test
// binary (making one takes a while), emptied of the program's traces before each test.
#include "harness.h"

#include <gtest/gtest.h>

namespace pindrel::e2e {

class WineProgram : public ::testing::Test {
protected:
    static void SetUpTestSuite() { set_up_suite(QSize(1280, 800), 96); }
    // A suite of its own screen size and density (the prefix's LogPixels, read by every
    // process Wine starts; 96 is Windows' 100 %).
    static void set_up_suite(QSize screen, int dpi);
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static XServer& x() { return *_x; }
    static WinePrefix& prefix() { return *_prefix; }
    static fs::path exe() { return PINDREL_WINDOWS_EXE; }
    fs::path notes() const { return prefix().data_dir() / "notes.json"; }
    fs::path config() const { return prefix().data_dir() / "config.json"; }

    // The program started in the prefix, and its note windows once `count` are shown.
    Process start(const EnvChanges& extra = {}) const;
    std::optional<std::vector<Window>>
    wait_for_notes(std::size_t count, std::chrono::milliseconds timeout = 30s) const;
    // The program's windows on the screen.
    std::vector<Window> shown() const { return prefix().windows_of(exe()); }

    void click(QPoint at, int button = 1) const;
    // Clicks `at` in `window` and waits until the X server sends the keyboard to that
    // window: keys typed before would go to the window focused before.
    void click_to_type(const Window& window, QPoint at) const;
    // Types `text` into the focused window through xdotool. Wine turns key symbols into
    // characters only for keys of a Latin layout; other text comes, as on Windows,
    // through an input method: here Xlib's own, composing each Chinese character of a
    // small table from its pinyin after the Compose key. Fails the test on other text.
    void type(const std::string& text) const;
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
    static void make_suite(QSize screen, int dpi);

    static inline XServer* _x = nullptr;
    static inline WinePrefix* _prefix = nullptr;
    static inline WinePrefix::Services* _services = nullptr;
};

} // namespace pindrel::e2e
