#pragma once
// Real windows for end-to-end tests and benchmarks: a private X server, a private home
// for the program, processes that are always killed, pointer and keyboard input through
// xdotool, screenshots of the root window, and the files the program writes.
//
// Typical use, one X server per test:
//
//     e2e::XServer x;                      // Xvfb on a free display, 1280x800x24
//     x.paint_root(QColor("#3070B0"));      // optional known desktop
//     e2e::Sandbox home;                   // private HOME, APPDATA, XDG_CONFIG_HOME
//     e2e::Process app = e2e::start_program(x, home);
//     auto wins = x.wait_for_windows(app.pid(), 1);
//     x.click(QPoint(200, 300));
//     QImage shot = x.screenshot(wins->front().geometry);
//
// Every object cleans up what it started when it goes out of scope. Failures to start
// anything throw std::runtime_error, so a test that cannot set up fails loudly.
#include <QColor>
#include <QImage>
#include <QRect>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

struct _XDisplay;

namespace pindrel::e2e {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Polls `cond` every 10 ms until it holds (true) or `timeout` has passed (false).
bool wait_until(const std::function<bool()>& cond, std::chrono::milliseconds timeout = 5s);

// Environment changes for a child: a value sets the variable, nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// A child process in its own process group. The destructor kills the group (SIGKILL)
// and reaps the child if it still runs.
class Process {
public:
    // Starts `exe` with `args` in the current environment changed by `env`. Standard
    // input is /dev/null; standard output and error go to `out_file` and `err_file`
    // (or /dev/null when empty).
    Process(const fs::path& exe, const std::vector<std::string>& args, const EnvChanges& env,
            const fs::path& out_file = {}, const fs::path& err_file = {});
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&&) = delete;
    Process(const Process&) = delete;

    pid_t pid() const { return _pid; }
    bool running();
    // Waits for the end: the exit code, or 128 + signal number when a signal ended it;
    // nullopt when the process still runs after `timeout`.
    std::optional<int> wait(std::chrono::milliseconds timeout = 5s);
    void signal(int sig);
    // Sends `sig` (SIGTERM by default) and waits; SIGKILL when it does not end in time.
    int stop(int sig = 15, std::chrono::milliseconds timeout = 3s);
    // What the child wrote to its standard error so far (empty without an err_file).
    std::string stderr_text() const;
    // A figure in kB of the child's /proc/<pid>/`file` (status, smaps_rollup), the line
    // "`name`: N kB"; 0 when unknown.
    long proc_kb(const char* file, const char* name) const;
    // Resident memory in kB (VmRSS of /proc/<pid>/status); 0 when unknown.
    long resident_kb() const { return proc_kb("status", "VmRSS"); }

private:
    pid_t _pid = -1;
    std::optional<int> _status;
    fs::path _err_file;
};

// A mapped top-level window: a direct child of the root (there is no window manager).
struct Window {
    unsigned long id = 0;
    QRect geometry; // in root coordinates
    pid_t pid = 0;  // _NET_WM_PID, 0 when the window has none
};

class ClipboardOwner;

// Whether the X server offers the Composite extension (without it, nothing can read what
// lies under a window).
enum class Composite { On, Off };

// Xvfb on a free display (-displayfd), with one connection of its own that stays open
// for the server's whole life, so the root background set here stays in place.
class XServer {
public:
    explicit XServer(QSize screen = QSize(1280, 800), Composite composite = Composite::On);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display() const { return _display; } // ":N"
    _XDisplay* connection() const { return _dpy; }
    QSize size() const { return _size; }

    // Fills the desktop with one colour or a picture (tiled from the top-left corner):
    // the root window's background pixmap, and the same pixmap in _XROOTPMAP_ID and
    // ESETROOT_PMAP_ID, where desktop capture code looks for the wallpaper.
    void paint_root(const QColor& colour);
    void paint_root(const QImage& picture);

    // The screen as shown (root window with everything on it), or a part of it.
    QImage screenshot() const;
    QImage screenshot(const QRect& area) const;

    // Mapped top-level windows, in stacking order (bottom first); only those whose
    // _NET_WM_PID is `pid` unless pid is 0.
    std::vector<Window> windows(pid_t pid = 0) const;
    // The ids of all top-level windows, mapped or not, bottom first: one round trip.
    std::vector<unsigned long> top_level_ids() const;
    // The window `id` with its geometry and _NET_WM_PID, if it is viewable: two round trips.
    std::optional<Window> viewable(unsigned long id) const;
    // Waits until exactly `count` windows of `pid` are mapped (all of them when pid is
    // 0); nullopt on timeout.
    std::optional<std::vector<Window>>
    wait_for_windows(pid_t pid, std::size_t count, std::chrono::milliseconds timeout = 10s) const;
    // Waits until a window of `pid` that is `width` wide is mapped (a menu, by its width);
    // the topmost such, nullopt on timeout.
    std::optional<Window> wait_for_window_of_width(pid_t pid, int width,
                                                   std::chrono::milliseconds timeout = 5s) const;

    // Viewable windows of `pid` anywhere in the tree, with their geometry on the root: under
    // a window manager the notes sit in its frames, and a tray embeds its icons. Windows
    // inside a window of `pid` are not listed.
    std::vector<Window> client_windows(pid_t pid) const;

    // Runs xdotool on this display and waits for it; its exit status.
    int xdotool(const std::vector<std::string>& args) const;
    // The pointer to `at` (root coordinates); xdotool's exit status.
    int move_pointer(QPoint at) const;
    // The pointer to `at` and a click of `button` there, in one xdotool run.
    int click(QPoint at, int button = 1) const;
    // A click at `at`, then waits until `window` has the keyboard focus: the way into a
    // note's text before typing. 0 when both went.
    int click_to_focus(QPoint at, const Window& window) const;
    // Enters `utf8` into the focused window: runs of ASCII are typed by xdotool, `delay_ms`
    // apart, everything else is pasted (paste). xdotool types a character the key map
    // lacks by changing the map around its key, and a client under load can read the key
    // after the map has changed back and lose the character. 0 when all of it went in.
    int type_text(const std::string& utf8, int delay_ms = 40);
    // Puts `utf8` on the clipboard, served by the harness itself, and presses Ctrl+V;
    // returns once the focused client has fetched the text (false on timeout).
    bool paste(const std::string& utf8, std::chrono::milliseconds timeout = 10s);

    // The environment that puts a child on this display (DISPLAY, xcb for Qt).
    EnvChanges env() const;

private:
    std::unique_ptr<Process> _server;
    _XDisplay* _dpy = nullptr;
    std::string _display;
    QSize _size;
    unsigned long _root_pixmap = 0;
    fs::path _log;
    std::unique_ptr<ClipboardOwner> _clipboard; // from the first paste on
};

// What is drawn on the screen of an XServer, seen as it happens: a connection of its own
// that the X server tells of every window mapped and every part of the screen drawn (the
// damage of the root, which takes in its windows'). A wait on it ends as soon as anything
// changes, where a poll would look again only after its sleep.
class ScreenChanges {
public:
    explicit ScreenChanges(const XServer& x);
    ~ScreenChanges();
    ScreenChanges(const ScreenChanges&) = delete;
    ScreenChanges& operator=(const ScreenChanges&) = delete;

    // Waits until a window is mapped or the screen is drawn on since the last wait, or
    // until `timeout`; false on timeout.
    bool wait(std::chrono::milliseconds timeout);

private:
    _XDisplay* _dpy = nullptr;
    unsigned long _damage = 0;
    int _event_base = 0;
};

// A private temporary home: HOME, APPDATA (home/appdata) and the XDG folders
// (home/config, home/data, home/cache, home/state, and home/runtime, 0700, as the
// runtime folder). Removed when it goes out of scope, unless the environment variable
// PINDREL_E2E_KEEP is set.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const fs::path& root() const { return _root; }
    fs::path home() const { return _root / "home"; }
    fs::path appdata() const { return _root / "home" / "appdata"; }
    // The program's data folder under APPDATA.
    fs::path data_dir() const { return appdata() / "Pindrel"; }
    // Where the program rescues notes it could not save (under XDG_STATE_HOME).
    fs::path rescue_dir() const { return home() / "state" / "pindrel" / "rescued"; }
    EnvChanges env() const;

private:
    fs::path _root;
};

// A private Wine prefix for the Windows program, with a home folder of its own: made
// (wineboot) when constructed, on `x`; every process running in it is ended and the
// folder removed when it goes out of scope (kept with PINDREL_E2E_KEEP).
class WinePrefix {
public:
    explicit WinePrefix(const XServer& x);
    ~WinePrefix();
    WinePrefix(const WinePrefix&) = delete;
    WinePrefix& operator=(const WinePrefix&) = delete;

    const fs::path& root() const { return _root; }
    fs::path prefix() const { return _root / "prefix"; }
    // %APPDATA% of the prefix's user, and the program's data folder in it.
    fs::path appdata() const { return _appdata; }
    fs::path data_dir() const { return _appdata / "Pindrel"; }
    // WINEPREFIX, a quiet Wine, the display of `x`, HOME and the locale.
    EnvChanges env() const;

    // Starts the Windows program `exe` in the prefix. Its standard error goes to a file
    // in the prefix's folder.
    Process start(const fs::path& exe, const EnvChanges& extra = {}) const;
    // Runs `wine args...` to its end; its exit status (-1 on timeout) and, when `out` is
    // given, its standard output.
    int run(const std::vector<std::string>& args, std::string* out = nullptr,
            std::chrono::milliseconds timeout = 60s) const;
    // The mapped top-level windows of the Windows program `exe`. Wine maps windows of its
    // own too (the tray of explorer.exe when no tray host runs, helpers without a class),
    // so the program's are told by the class Wine gives them: the executable's name.
    std::vector<Window> windows_of(const fs::path& exe) const;
    // The Windows form of a path of this machine (Z:\...), as the program sees it.
    std::string windows_path(const fs::path& path) const;
    // Ends every process of the prefix (wineserver -k) and waits until they are gone.
    void end_all() const;
    // What keeps Wine's services and desktop up: the prefix's server, and a program that
    // stays on the desktop, since Wine closes it a second after the last program ends.
    struct Services {
        std::unique_ptr<Process> server;
        std::unique_ptr<Process> desktop_user;
    };
    // Starts the prefix's server for good, with Wine's services and its desktop process
    // (explorer.exe, which also hosts the tray), through the Windows program `probe`: run
    // once to its end, then again to stay (probe --hold). Started by a program under test
    // instead, they would belong to its process group, end with it and boot again,
    // seconds each time, at every start, and inherit its environment (a trace of its
    // calls, say); so they stay up between starts, as Windows' own services and shell
    // do. They run while the returned processes live; end_all() first ends what they
    // serve.
    Services boot_services(const fs::path& probe) const;

private:
    const XServer& _x;
    fs::path _root;
    fs::path _appdata;
};

// A desktop on an XServer: the openbox window manager and a tint2 panel (task bar and
// clock) whose tray, the XEmbed system tray, takes icons only with `tray`. Started with
// the sandbox's home, ready when the constructor returns; ended with the object.
class Desktop {
public:
    Desktop(const XServer& x, const Sandbox& home, bool tray);
    // The environment the desktop's programs run in (display and home).
    const EnvChanges& env() const { return _env; }

private:
    EnvChanges _env;
    std::unique_ptr<Process> _wm, _panel;
};

// xcompmgr, a compositing manager, on `x`: up once it owns the compositing manager
// selection of screen 0 when the constructor returns; ended with the object.
class Compositor {
public:
    explicit Compositor(const XServer& x);
    // Ends it and waits until the selection has no owner any more.
    void stop();

private:
    bool owned() const;

    const XServer& _x;
    std::unique_ptr<Process> _process;
};

// The rounded rim of a window's corners as the screen shows it.
enum class Corner { TopLeft, BottomRight };
// The 16 x 16 pixels of the screen at `corner` of `window`.
QImage corner_block(const XServer& x, const QRect& window, Corner corner);
// The outermost pixel of the block, outside the rounded card or menu: what lies behind.
QRgb behind(const QImage& block, Corner corner);
// Whether the paper card in `window`, over a white desktop, shows its rim blended into
// the desktop by the card's alpha (`blended`), or cut by a window shape with the dark
// fringe of rim pixels mixed toward the key.
bool card_rim(const XServer& x, const QRect& window, bool blended);

// The program under test (built by the same tree).
fs::path program_path();

// Starts the program on `x` with the private home `home`, LANG=C.UTF-8, and `extra`
// environment changes on top. Its standard error goes to a file in the sandbox.
Process start_program(const XServer& x, const Sandbox& home, const EnvChanges& extra = {});

// The whole content of a file; nullopt when it cannot be read.
std::optional<std::string> read_text(const fs::path& path);
// The file parsed as JSON; nullopt when it is missing or no JSON.
std::optional<Json> read_json(const fs::path& path);
// The record of note `id` in the notes file `notes`, or null.
Json stored_record(const fs::path& notes, long long id);
// The "text" of the `index`-th record in the notes file; nullopt when there is none.
std::optional<std::string> stored_text(const fs::path& notes, std::size_t index = 0);
// The body editor of a note of the default size (340 x 380), in window pixels.
inline const QRect NOTE_BODY(22, 98, 296, 258);
// The record of a pinned paper note (yellow) showing `text` in note mode, at `at`.
Json paper_note(long long id, const std::string& text, const QRect& at);
// The entry of `id` in a stored list, or in each entry's member `inside` (the wrappers of
// the closed notes); none when the file holds no such entry.
std::optional<Json> stored_entry(const fs::path& file, long long id, const char* inside = nullptr);
// The "text" of note `id` in the notes file, when it is a string.
std::optional<std::string> stored_text_of(const fs::path& notes, long long id);
// The names of the files in `dir` that hold exactly `bytes`, notes.json aside.
std::vector<std::string> files_holding(const fs::path& dir, const std::string& bytes);
// The window's _NET_WM_NAME (UTF-8), which Qt sets from the window title.
std::string window_name(const XServer& x, unsigned long id);
// Writes `text` to `path` as it is, creating parent folders.
void write_text(const fs::path& path, const std::string& text);

// The image's commonest colour (its ground) and how many pixels have it.
struct Ground {
    QRgb colour = 0;
    long count = 0;
};
Ground ground_of(const QImage& image);
// How many pixels differ from the image's most common colour: what is drawn on its
// background (the text's ink, a row).
long drawn_pixels(const QImage& image);
// Number of pixels in which two images of the same size differ (all of them when the
// sizes differ).
long count_differing(const QImage& a, const QImage& b);
// Saves `image` as $HOME/artifacts/<name> (HOME is the test's own folder under ctest),
// for a person to look at after a failure; the path written.
fs::path save_artifact(const QImage& image, const std::string& name);

} // namespace pindrel::e2e
