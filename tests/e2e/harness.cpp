/*
 * Gives end-to-end tests a private X display and the programs that run on it. An XServer starts
 * Xvfb, keeps one Xlib connection and supplies the environment that points children at that
 * display; Sandbox and WinePrefix add throwaway folders to it, and Process launches, waits for and
 * kills the programs. Desktop, Compositor and ScreenChanges need a running XServer first, since
 * they find out through the display whether something is up or has changed. Waits are bounded by
 * deadlines on a steady clock, so a program that hangs ends in a result or an exception. The free
 * functions at the end turn stored JSON, files and screenshots into values a test can compare.
 */
#include "harness.h"

#include <QHash>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace pindrel::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Appends the message for the current errno, so call it straight after the failing call, before
// anything else can overwrite errno.
[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Windows come and go while the tests look at them; an X error about a window that
// has just gone is no failure of the test.
int ignore_x_errors(Display*, XErrorEvent*) {
    // Xlib ignores this value. What matters is that the handler returns, as the default one ends
    // the process.
    return 0;
}

// Lays the changes over this process's own environment: a value sets or replaces a variable, and
// nullopt removes it, so that the child does not inherit it.
std::vector<std::string> child_environment(const EnvChanges& changes) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry(*e);
        auto eq = entry.find('=');
        // Splits at the first '=' only, so "A=b=c" gives the key A and the value "b=c". An entry
        // without '=' is dropped.
        if (eq != std::string::npos)
            env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [key, value] : changes) {
        if (value)
            env[key] = *value;
        else
            env.erase(key);
    }
    std::vector<std::string> out;
    for (const auto& [key, value] : env)
        out.push_back(key + "=" + value);
    return out;
}

// An empty path discards the output. Otherwise the file is cut to nothing first, so it holds the
// output of one run only.
int open_output(const fs::path& file) {
    if (file.empty())
        return ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    return ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

// Folds both ways of ending into one number, as shells do: exit code 3 gives 3, and death by
// SIGKILL (9) gives 128 + 9 = 137.
int decode_status(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Passing False creates an atom nobody has named yet, so callers can compare against the result
// without first checking for None.
unsigned long intern(Display* dpy, const char* name) {
    return XInternAtom(dpy, name, False);
}

// Gives 0 when the window is gone or carries no process id of the expected form. XServer::windows
// relies on this, as 0 never equals the id of a real program.
pid_t window_pid(Display* dpy, ::Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(dpy, w, intern(dpy, "_NET_WM_PID"), 0, 1, False, XA_CARDINAL, &type,
                           &format, &items, &after, &data) == Success &&
        data != nullptr) {
        // Xlib returns format-32 items as C longs, eight bytes each on 64-bit Linux, hence the
        // read through unsigned long and not a 32-bit type.
        if (format == 32 && items == 1)
            pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
        XFree(data);
    }
    return pid;
}

} // namespace

// The condition is tested before the clock, so a zero timeout still tests once and there is one
// more test after the last sleep. A slow condition is not interrupted and can overrun the timeout.
bool wait_until(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (cond())
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
}

// ---- Process

Process::Process(const fs::path& exe, const std::vector<std::string>& args, const EnvChanges& env,
                 const fs::path& out_file, const fs::path& err_file)
    : _err_file(err_file) {
    // envp and argv hold bare pointers into these strings. The string vectors must stay alive and
    // unchanged from here until posix_spawn has returned.
    std::vector<std::string> env_strings = child_environment(env);
    std::vector<char*> envp;
    for (auto& s : env_strings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe_string = exe.string();
    // By convention argv[0] is the program itself; the caller's arguments follow it.
    std::vector<std::string> arg_strings{exe_string};
    arg_strings.insert(arg_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& s : arg_strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    // All three descriptors are close-on-exec. The dup2 actions below make copies at 0, 1 and 2
    // without that flag, so the child keeps just those copies.
    int in_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out_fd = open_output(out_file);
    int err_fd = open_output(err_file);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0)
        fail("cannot open the standard files of " + exe_string);

    // Spawned rather than forked: a fork copies this process's page tables before the exec,
    // which a timed start would count against the program started.
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attrs;
    if (::posix_spawn_file_actions_init(&actions) != 0 || ::posix_spawnattr_init(&attrs) != 0)
        fail("posix_spawn set-up");
    ::posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
    ::posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    ::posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    // A group of its own, so that stopping the program also stops what it started.
    ::posix_spawnattr_setflags(&attrs, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attrs, 0);
    // posix_spawn returns the error number instead of setting errno, and takes the path as it is,
    // with no search through PATH. The child leads a group whose id equals its pid, which the
    // kill(-_pid) calls below depend on.
    const int spawned =
        ::posix_spawn(&_pid, exe_string.c_str(), &actions, &attrs, argv.data(), envp.data());
    ::posix_spawnattr_destroy(&attrs);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        fail("cannot start " + exe_string + ": " + std::strerror(spawned));
    ::close(in_fd);
    ::close(out_fd);
    ::close(err_fd);
}

// The source gets pid -1, so its destructor neither kills nor reaps the child that now belongs to
// this object.
Process::Process(Process&& other) noexcept
    : _pid(other._pid), _status(other._status), _err_file(std::move(other._err_file)) {
    other._pid = -1;
}

// Kills and reaps a child whose end has not been recorded yet. Once _status is set the pid has
// been given back to the system and could belong to another process, so nothing is signalled then.
// The blocking waitpid leaves no zombie behind.
Process::~Process() {
    if (_pid > 0 && !_status) {
        ::kill(-_pid, SIGKILL);
        ::kill(_pid, SIGKILL);
        int status = 0;
        ::waitpid(_pid, &status, 0);
    }
}

// Not a pure query: through wait it reaps a child that has ended and stores its status.
bool Process::running() {
    return !wait(0ms).has_value();
}

// Gives the decoded status, or nullopt if the child still runs at the deadline. The kernel hands
// out a status just once, so it is kept in _status for later calls. An object without a child,
// such as one moved from, gives -1 at once.
std::optional<int> Process::wait(std::chrono::milliseconds timeout) {
    if (_status)
        return _status;
    if (_pid <= 0)
        return -1;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        // WNOHANG makes this return 0 while the child runs, which falls through to the deadline
        // check.
        pid_t r = ::waitpid(_pid, &status, WNOHANG);
        if (r == _pid) {
            _status = decode_status(status);
            return _status;
        }
        // An error other than an interruption, such as ECHILD, means no status will ever come.
        // Recording -1 ends later waits and keeps the destructor from signalling that pid.
        if (r < 0 && errno != EINTR) {
            _status = -1;
            return _status;
        }
        if (Clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(2ms);
    }
}

// Reaches the program alone, not its group, and does nothing once its status is known.
void Process::signal(int sig) {
    if (_pid > 0 && !_status)
        ::kill(_pid, sig);
}

// Asks with sig first and turns to SIGKILL for the whole group only if the program outlasts the
// timeout. A program that SIGTERM itself ends gives 128 + 15 = 143. An object without a child
// leaves at the first wait, so the negative pid is never used for it.
int Process::stop(int sig, std::chrono::milliseconds timeout) {
    signal(sig);
    if (auto status = wait(timeout))
        return *status;
    ::kill(-_pid, SIGKILL);
    ::kill(_pid, SIGKILL);
    return wait(5s).value_or(-1);
}

// Reads the file afresh on each call, so it works while the program runs as well as after it has
// ended. Without a file for standard error the text is empty.
std::string Process::stderr_text() const {
    if (_err_file.empty())
        return {};
    return read_text(_err_file).value_or("");
}

// Finds the line that starts with the name and a colon and reads the number after it: for "VmRSS"
// the line "VmRSS:   5120 kB" gives 5120, as strtol skips the blanks and stops at the unit. The
// colon keeps a name from matching a longer one. A missing line or a process that is gone gives 0.
long Process::proc_kb(const char* file, const char* name) const {
    std::ifstream in("/proc/" + std::to_string(_pid) + "/" + file);
    const std::string key = std::string(name) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return 0;
}

// ---- XServer

XServer::XServer(QSize screen, Composite composite) : _size(screen) {
    // With -displayfd the server picks a free display number itself and reports it through this
    // pipe, so several test runs can go on side by side without agreeing on numbers.
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        fail("pipe");
    // The write end must survive exec in the server: only it, not the read end.
    ::fcntl(fds[1], F_SETFD, 0);
    // mkstemp reserves a unique name. Its descriptor is closed because Process opens the file
    // again by name for the server's standard error.
    char log_template[] = "/tmp/pindrel-xvfb-XXXXXX";
    int log_fd = ::mkstemp(log_template);
    if (log_fd >= 0)
        ::close(log_fd);
    _log = log_template;
    const std::string geometry =
        std::to_string(screen.width()) + "x" + std::to_string(screen.height()) + "x24";
    // The 24-bit depth in the geometry is what paint_root counts on when it creates its pixmap.
    std::vector<std::string> args{
        "-displayfd", std::to_string(fds[1]), "-screen", "0", geometry, "-nolisten", "tcp"};
    if (composite == Composite::Off)
        args.insert(args.end(), {"-extension", "Composite"});
    // Our copy of the write end is closed right after the start. While it stayed open, a server
    // that died early would not bring end of file to the read below, and the loop would sit out
    // its ten seconds.
    _server = std::make_unique<Process>("/usr/bin/Xvfb", args, EnvChanges{}, fs::path{}, _log);
    ::close(fds[1]);

    // The server writes the display number and a line feed once it accepts clients.
    std::string number;
    // One deadline covers the whole loop, as the number may arrive in pieces: "9" and then "9\n"
    // still make "99\n".
    const auto deadline = Clock::now() + 10s;
    while (number.empty() || number.back() != '\n') {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buf[32];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        number.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    // The log is read before it is removed, so the exception can quote it. ~XServer does not run
    // after a throw here, but the _server member is already built and its own destructor ends
    // Xvfb.
    if (number.empty() || number.back() != '\n') {
        std::string log = read_text(_log).value_or("");
        fs::remove(_log);
        throw std::runtime_error("Xvfb did not start: " + log);
    }
    // Drops the line feed, so "99\n" becomes the display name ":99".
    number.pop_back();
    _display = ":" + number;

    // The handler is set for the whole process, so it covers the connections of ClipboardOwner and
    // ScreenChanges too.
    XSetErrorHandler(ignore_x_errors);
    _dpy = XOpenDisplay(_display.c_str());
    if (_dpy == nullptr)
        throw std::runtime_error("cannot connect to Xvfb on " + _display);
}

XServer::~XServer() {
    // Its connection must close before the server goes, or Xlib ends the process.
    _clipboard.reset();
    if (_dpy != nullptr) {
        if (_root_pixmap != 0)
            XFreePixmap(_dpy, _root_pixmap);
        XCloseDisplay(_dpy);
    }
    // SIGTERM lets Xvfb remove its lock file and socket.
    if (_server)
        _server->stop(SIGTERM, 3s);
    // The overload with an error code is used because a destructor must not throw.
    std::error_code ec;
    fs::remove(_log, ec);
}

void XServer::paint_root(const QColor& colour) {
    QImage picture(_size, QImage::Format_RGB32);
    picture.fill(colour);
    paint_root(picture);
}

// Copies the picture into a pixmap on the server, makes that the root background and publishes its
// id in the two properties where programs look for the wallpaper. The pixmap has to live as long
// as its id is published, so it is kept in _root_pixmap and the old one is freed only after the
// properties name the new one. Nothing is scaled: a picture smaller than the screen is tiled by
// the server.
void XServer::paint_root(const QImage& picture) {
    Display* dpy = _dpy;
    const int screen = DefaultScreen(dpy);
    ::Window root = RootWindow(dpy, screen);
    QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    const unsigned w = static_cast<unsigned>(rgb.width());
    const unsigned h = static_cast<unsigned>(rgb.height());

    // A background pixmap must have the depth of its window, here the 24 bits the server was
    // started with.
    Pixmap pixmap = XCreatePixmap(dpy, root, w, h, 24);
    XImage* image =
        XCreateImage(dpy, DefaultVisual(dpy, screen), 24, ZPixmap, 0, nullptr, w, h, 32, 0);
    // The buffer comes from malloc because XDestroyImage releases it with free. XCreateImage was
    // given 0 for the line length and worked out bytes_per_line itself.
    image->data =
        static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * h));
    for (int y = 0; y < rgb.height(); ++y) {
        // XPutPixel takes care of the server's byte order. The mask drops the alpha byte, so
        // 0xFF102030 is stored as 0x102030.
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            XPutPixel(image, x, y, line[x] & 0xFFFFFFu);
    }
    GC gc = XCreateGC(dpy, pixmap, 0, nullptr);
    XPutImage(dpy, pixmap, gc, image, 0, 0, 0, 0, w, h);
    XFreeGC(dpy, gc);
    XDestroyImage(image);

    // Setting a background changes no pixel by itself; clearing the window is what paints it.
    XSetWindowBackgroundPixmap(dpy, root, pixmap);
    XClearWindow(dpy, root);
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        XChangeProperty(dpy, root, intern(dpy, name), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
    }
    if (_root_pixmap != 0)
        XFreePixmap(dpy, _root_pixmap);
    _root_pixmap = pixmap;
    // Waits until the server has carried out everything above, so a program or screenshot that
    // follows sees the new background.
    XSync(dpy, False);
}

QImage XServer::screenshot() const {
    return screenshot(QRect(QPoint(0, 0), _size));
}

// The result has the size of the area asked for, with black where the area lies off the screen.
// The request is clipped because XGetImage fails with an error for a rectangle that reaches beyond
// the root window.
QImage XServer::screenshot(const QRect& area) const {
    QRect clipped = area.intersected(QRect(QPoint(0, 0), _size));
    QImage out(area.size(), QImage::Format_RGB32);
    out.fill(Qt::black);
    if (clipped.isEmpty())
        return out;
    XSync(_dpy, False);
    XImage* image = XGetImage(_dpy, DefaultRootWindow(_dpy), clipped.x(), clipped.y(),
                              static_cast<unsigned>(clipped.width()),
                              static_cast<unsigned>(clipped.height()), AllPlanes, ZPixmap);
    // A failed capture gives the black image, not an error, so a test sees it as wrong pixels.
    if (image == nullptr)
        return out;
    // Shifts clipped pixels to their place in the result. On a screen wide enough, an area 50 wide
    // starting at x = -10 is clipped to 40 columns from x = 0; the offset is 10, and columns 0 to
    // 9 stay black. Alpha is set to opaque, as the server's value carries none.
    const QPoint offset = clipped.topLeft() - area.topLeft();
    for (int y = 0; y < clipped.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y + offset.y()));
        for (int x = 0; x < clipped.width(); ++x)
            line[x + offset.x()] = 0xFF000000u | (XGetPixel(image, x, y) & 0xFFFFFFu);
    }
    XDestroyImage(image);
    return out;
}

// Gives nullopt for a window that is unmapped or already gone. The position in attrs is relative
// to the parent, so the geometry is in screen coordinates only for children of the root, which is
// what top_level_ids supplies.
std::optional<Window> XServer::viewable(unsigned long id) const {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(_dpy, id, &attrs) || attrs.map_state != IsViewable)
        return std::nullopt;
    return Window{id, QRect(attrs.x, attrs.y, attrs.width, attrs.height), window_pid(_dpy, id)};
}

// XQueryTree lists children from the bottom of the stack to the top, and windows() keeps that
// order. An id may be dead by the time it is used, which viewable() answers with nullopt.
std::vector<unsigned long> XServer::top_level_ids() const {
    std::vector<unsigned long> out;
    ::Window root_return = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(_dpy, DefaultRootWindow(_dpy), &root_return, &parent, &children, &count))
        return out;
    out.assign(children, children + count);
    if (children != nullptr)
        XFree(children);
    return out;
}

// A pid of 0 lifts the filter and lists the visible top-level windows of all programs. A window
// inside a window manager's frame is not a child of the root; client_windows finds those.
std::vector<Window> XServer::windows(pid_t pid) const {
    std::vector<Window> out;
    XSync(_dpy, False);
    for (const unsigned long id : top_level_ids()) {
        const std::optional<Window> w = viewable(id);
        if (w && (pid == 0 || w->pid == pid))
            out.push_back(*w);
    }
    return out;
}

// Waits for exactly this many windows, so one too many keeps it waiting as well, and a count of 0
// waits until the program shows none. The list returned is the very one that met the count.
std::optional<std::vector<Window>>
XServer::wait_for_windows(pid_t pid, std::size_t count, std::chrono::milliseconds timeout) const {
    std::vector<Window> found;
    if (wait_until([&] { return (found = windows(pid)).size() == count; }, timeout))
        return found;
    return std::nullopt;
}

// When several windows have the width, the last one wins, which is the topmost, as windows() goes
// from bottom to top.
std::optional<Window> XServer::wait_for_window_of_width(pid_t pid, int width,
                                                        std::chrono::milliseconds timeout) const {
    std::optional<Window> found;
    wait_until(
        [&] {
            for (const Window& w : windows(pid))
                if (w.geometry.width() == width)
                    found = w;
            return found.has_value();
        },
        timeout);
    return found;
}

namespace {

// Walks down the tree through frames and other foreign windows until it meets a window of the
// program, and does not look inside that one, so its inner windows are not listed.
void collect_clients(Display* dpy, ::Window w, pid_t pid, std::vector<Window>& out) {
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attrs;
        // Skipping an unmapped window also skips all below it, as none of its descendants can be
        // viewable.
        if (!XGetWindowAttributes(dpy, children[i], &attrs) || attrs.map_state != IsViewable)
            continue;
        if (window_pid(dpy, children[i]) == pid) {
            // Within a frame, attrs.x and attrs.y are relative to that frame, so the corner is
            // translated to the root: without borders, a frame at (100, 50) with the client at (1,
            // 20) inside gives (101, 70).
            int rx = 0, ry = 0;
            ::Window child = 0;
            XTranslateCoordinates(dpy, children[i], root, 0, 0, &rx, &ry, &child);
            out.push_back({children[i], QRect(rx, ry, attrs.width, attrs.height), pid});
        } else {
            collect_clients(dpy, children[i], pid, out);
        }
    }
    if (children != nullptr)
        XFree(children);
}

} // namespace

std::vector<Window> XServer::client_windows(pid_t pid) const {
    XSync(_dpy, False);
    std::vector<Window> out;
    collect_clients(_dpy, DefaultRootWindow(_dpy), pid, out);
    return out;
}

// Starts one xdotool for each call and blocks until it ends. After 20 seconds the result is -1,
// and the destructor of p kills it.
int XServer::xdotool(const std::vector<std::string>& args) const {
    Process p("/usr/bin/xdotool", args, env());
    return p.wait(20s).value_or(-1);
}

int XServer::move_pointer(QPoint at) const {
    return xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y())});
}

// Moving and clicking share one run, so no second program start lies between them.
int XServer::click(QPoint at, int button) const {
    return xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click",
                    std::to_string(button)});
}

// The click alone gives a window the keyboard only if something reacts to it by moving the focus.
// The second step sets the focus by window id, and --sync holds xdotool until it has arrived.
int XServer::click_to_focus(QPoint at, const Window& window) const {
    if (const int status = click(at); status != 0)
        return status;
    return xdotool({"windowfocus", "--sync", std::to_string(window.id)});
}

// The CLIPBOARD selection, owned by a window of the harness on a connection of its own
// and served from a thread, so a paste never depends on another program's timing. It
// answers TARGETS and the UTF-8 text targets, and counts a delivery once the requestor
// has read and deleted the property the text went into.
class ClipboardOwner {
public:
    explicit ClipboardOwner(const std::string& display) {
        _dpy = XOpenDisplay(display.c_str());
        if (_dpy == nullptr)
            throw std::runtime_error("cannot connect the clipboard to " + display);
        _window = XCreateSimpleWindow(_dpy, DefaultRootWindow(_dpy), 0, 0, 1, 1, 0, 0, 0);
        _clipboard = intern(_dpy, "CLIPBOARD");
        _targets = intern(_dpy, "TARGETS");
        _utf8 = intern(_dpy, "UTF8_STRING");
        _text_plain = intern(_dpy, "text/plain;charset=utf-8");
        XSync(_dpy, False);
        // Starts last, once the window and atoms are set. From here until the join only the thread
        // uses _dpy, as this code takes no Xlib lock; callers reach the thread through _text under
        // the mutex and through the atomics.
        _thread = std::thread([this] { serve(); });
    }
    // The thread must have ended before its window and connection go. It notices _stop after at
    // most one 10 ms poll and the events at hand.
    ~ClipboardOwner() {
        _stop = true;
        _thread.join();
        XDestroyWindow(_dpy, _window);
        XCloseDisplay(_dpy);
    }
    // The thread works through this object's address, so the object cannot be copied.
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;

    // Takes the selection with this text; false when the server did not hand it over.
    bool offer(const std::string& text, std::chrono::milliseconds timeout) {
        // Numbers the offer, so that the wait ends with the takeover made for this text and not an
        // earlier one: for the second offer, _owned at 1 is not enough. The test for equality
        // expects one caller at a time.
        const long wanted = ++_offers;
        {
            std::lock_guard lock(_mutex);
            _text = text;
        }
        return wait_until([&] { return _owned.load() == wanted; }, timeout);
    }
    long deliveries() const { return _deliveries.load(); }

private:
    // Each round claims the selection if there is a new offer, answers all waiting events and then
    // sleeps for up to 10 ms.
    void serve() {
        long owned = 0;
        ::Window pending_window = 0; // where a delivered text waits to be read
        Atom pending_property = 0;
        while (!_stop) {
            // owned moves on only after a confirmed takeover, so a refused claim is tried again in
            // the next round.
            if (const long offers = _offers.load(); offers != owned) {
                XSetSelectionOwner(_dpy, _clipboard, _window, CurrentTime);
                // XSetSelectionOwner brings no answer of its own; asking for the owner shows
                // whether the claim took effect.
                if (XGetSelectionOwner(_dpy, _clipboard) == _window) {
                    owned = offers;
                    _owned = owned;
                }
            }
            // The queue has to be empty before the poll below, which watches the socket and would
            // not wake for events Xlib has already read.
            while (XPending(_dpy) > 0) {
                XEvent event;
                XNextEvent(_dpy, &event);
                if (event.type == SelectionRequest) {
                    auto [window, property] = answer(event.xselectionrequest);
                    // A zero window stands for a TARGETS reply or a refusal, neither of which puts
                    // text anywhere to wait for.
                    if (window != 0) {
                        pending_window = window;
                        pending_property = property;
                    }
                } else if (event.type == PropertyNotify &&
                           event.xproperty.state == PropertyDelete &&
                           event.xproperty.window == pending_window &&
                           event.xproperty.atom == pending_property) {
                    // Forgetting the window makes one delivery count once, even if the requestor
                    // deletes the same property again later.
                    pending_window = 0;
                    ++_deliveries;
                }
            }
            // The timeout is needed because a new offer or _stop does not show up on the
            // connection and so cannot wake the poll.
            pollfd p{ConnectionNumber(_dpy), POLLIN, 0};
            ::poll(&p, 1, 10);
        }
    }

    // Replies to one request; the window and property a text went into, if one did.
    std::pair<::Window, Atom> answer(const XSelectionRequestEvent& request) {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.display = _dpy;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        // Obsolete clients name no property: the target stands in for it.
        reply.property = request.property != None ? request.property : request.target;
        std::pair<::Window, Atom> delivered{0, 0};
        if (request.target == _targets) {
            // Format 32 expects an array of C longs, which Atom is, so the array can be handed
            // over as it stands.
            const Atom atoms[] = {_targets, _utf8, _text_plain};
            XChangeProperty(_dpy, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(atoms), 3);
        } else if (request.target == _utf8 || request.target == _text_plain) {
            std::string text;
            {
                std::lock_guard lock(_mutex);
                // The copy keeps the lock short: no Xlib call runs while the mutex is held, so
                // offer() is not held up by the server.
                text = _text;
            }
            // The delete that follows the read says the requestor has the text.
            XSelectInput(_dpy, request.requestor, PropertyChangeMask);
            // The events were selected before the property is written, so even a requestor that
            // reads and deletes it at once is noticed. The length is in bytes, as the format is 8.
            XChangeProperty(_dpy, request.requestor, reply.property, request.target, 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
            delivered = {request.requestor, reply.property};
        } else {
            // None as the property tells the requestor that this target is refused.
            reply.property = None;
        }
        // Sent only after the property is written, because the requestor goes to read it as soon
        // as this event arrives. The flush pushes it out now, not at the next round.
        XSendEvent(_dpy, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
        XFlush(_dpy);
        return delivered;
    }

    Display* _dpy = nullptr;
    ::Window _window = 0;
    Atom _clipboard = 0, _targets = 0, _utf8 = 0, _text_plain = 0;
    std::mutex _mutex;
    std::string _text;
    // offer() raises _offers; the thread alone writes _owned and _deliveries.
    std::atomic<long> _offers{0}, _owned{0}, _deliveries{0};
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

// True only once a program has read the text, not merely after the keys were sent. The owner is
// made on first use and kept, so the selection stays served between pastes.
bool XServer::paste(const std::string& utf8, std::chrono::milliseconds timeout) {
    if (!_clipboard)
        _clipboard = std::make_unique<ClipboardOwner>(_display);
    if (!_clipboard->offer(utf8, timeout))
        return false;
    // Taken before the keys are sent: read afterwards, it could already include a quick delivery,
    // and the wait would then run out.
    const long before = _clipboard->deliveries();
    if (xdotool({"key", "ctrl+v"}) != 0)
        return false;
    return wait_until([&] { return _clipboard->deliveries() > before; }, timeout);
}

// Types ASCII through xdotool and pastes everything else, in order. The first failure ends it with
// xdotool's status, or -1 for a paste that was not taken; what went in before that stays in the
// window.
int XServer::type_text(const std::string& utf8, int delay_ms) {
    // UTF-8 continuation bytes are never ASCII, so the runs split between characters.
    auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    // Each round takes the longest run of one kind: "aßb" becomes "a" typed, the two bytes of "ß"
    // pasted and "b" typed. An empty text does nothing and gives 0.
    for (auto it = utf8.begin(); it != utf8.end();) {
        const bool typed = ascii(*it);
        const auto end = std::find_if(it, utf8.end(), [&](char c) { return ascii(c) != typed; });
        const std::string run(it, end);
        if (typed) {
            if (const int status = xdotool({"type", "--delay", std::to_string(delay_ms), run});
                status != 0)
                return status;
        } else if (!paste(run)) {
            return -1;
        }
        it = end;
    }
    return 0;
}

// WAYLAND_DISPLAY and XAUTHORITY are removed because they belong to the session the tests are run
// from. Left in place, the first could draw a program to that session's compositor.
EnvChanges XServer::env() const {
    return {{"DISPLAY", _display},
            {"QT_QPA_PLATFORM", "xcb"},
            {"WAYLAND_DISPLAY", std::nullopt},
            {"XAUTHORITY", std::nullopt}};
}

// ---- ScreenChanges

ScreenChanges::ScreenChanges(const XServer& x) {
    // A connection of its own gives this object its own event queue, so nothing else can take its
    // events.
    _dpy = XOpenDisplay(x.display().c_str());
    int error_base = 0;
    if (_dpy == nullptr || !XDamageQueryExtension(_dpy, &_event_base, &error_base)) {
        if (_dpy != nullptr)
            XCloseDisplay(_dpy); // no destructor runs for a constructor that throws
        throw std::runtime_error("no connection with the damage extension to " + x.display());
    }
    const ::Window root = DefaultRootWindow(_dpy);
    // Selected on the root, this reports the mapping of its children, the top-level windows.
    XSelectInput(_dpy, root, SubstructureNotifyMask);
    // One event each time the damage goes from nothing to something; the wait takes it
    // back to nothing.
    _damage = XDamageCreate(_dpy, root, XDamageReportNonEmpty);
    // After this the server is certain to be watching, so a change made once the constructor has
    // returned is not missed.
    XSync(_dpy, False);
}

ScreenChanges::~ScreenChanges() {
    if (_dpy == nullptr)
        return;
    XDamageDestroy(_dpy, _damage);
    XCloseDisplay(_dpy);
}

// Also true at once for a change that came before the call, if it came after construction or the
// last wait that returned true. This lets a test act first and wait afterwards. A timeout gives
// false.
bool ScreenChanges::wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool changed = false;
    while (true) {
        while (XPending(_dpy) > 0) {
            XEvent event;
            XNextEvent(_dpy, &event);
            // Extension events are numbered from a base the server assigns, hence the addition.
            // Every queued event is read, so several changes count as one.
            changed |= event.type == MapNotify || event.type == _event_base + XDamageNotify;
        }
        if (changed) {
            // Flushed at once, as the request would otherwise lie in Xlib's buffer until the next
            // wait, and changes in between would raise no new event.
            XDamageSubtract(_dpy, _damage, None, None);
            XFlush(_dpy);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        // The conversion above cuts fractions, so 2.7 ms left counts as 2. The extra millisecond
        // keeps poll from waking just short of the deadline.
        pollfd fd{ConnectionNumber(_dpy), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()) + 1);
    }
}

// ---- Sandbox

Sandbox::Sandbox() {
    // An empty TMPDIR counts as unset; it would otherwise place the folder at the root of the file
    // system.
    const char* tmp = std::getenv("TMPDIR");
    std::string templ =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pindrel-e2e-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr)
        fail("mkdtemp");
    // mkdtemp has replaced the Xs in templ itself, so the string now holds the real name.
    _root = templ;
    // These are the folders env() points to, so the two lists have to change together.
    for (const char* sub :
         {"home/appdata", "home/config", "home/data", "home/cache", "home/state", "home/runtime"})
        fs::create_directories(_root / sub);
    // The runtime folder is the user's alone, as the session's own is.
    fs::permissions(_root / "home/runtime", fs::perms::owner_all);
}

Sandbox::~Sandbox() {
    std::error_code ec;
    // A test whose files vanish fails in ways that point at the program; say where the
    // fault lies when the folder went before the test was done with it.
    if (!fs::exists(_root / "home", ec))
        std::cerr << "harness: " << _root.string()
                  << " was removed while the test ran, by something other than the test\n";
    // The variable only needs to exist; even an empty value keeps the folder for a look
    // afterwards.
    if (std::getenv("PINDREL_E2E_KEEP") != nullptr)
        return;
    fs::remove_all(_root, ec);
}

// Moves everything a program finds through these variables into the sandbox. It holds nothing
// about the display; start_program and Desktop add that from XServer::env.
EnvChanges Sandbox::env() const {
    return {{"HOME", home().string()},
            {"APPDATA", appdata().string()},
            {"XDG_CONFIG_HOME", (home() / "config").string()},
            {"XDG_DATA_HOME", (home() / "data").string()},
            {"XDG_CACHE_HOME", (home() / "cache").string()},
            {"XDG_STATE_HOME", (home() / "state").string()},
            // The program's command channel: each test's program its own.
            {"XDG_RUNTIME_DIR", (home() / "runtime").string()},
            {"LANG", "C.UTF-8"},
            {"LC_ALL", "C.UTF-8"}};
}

// ---- WinePrefix

WinePrefix::WinePrefix(const XServer& x) : _x(x) {
    const char* tmp = std::getenv("TMPDIR");
    std::string templ =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pindrel-wine-XXXXXX";
    if (::mkdtemp(templ.data()) == nullptr)
        fail("mkdtemp");
    // Set before the first run() below, which takes its environment and its output file from this
    // folder.
    _root = templ;
    fs::create_directories(_root / "home");
    std::string said;
    int status = run({"wineboot", "--init"}, &said, 300s);
    // No window manager runs on the test's X server, so Wine is to hand it no window, as
    // Windows itself places and focuses them. Otherwise Wine gives a window to the window
    // manager as soon as it moves or is redrawn (layered) while active, unmapped and mapped
    // again, and the window loses the keyboard for good: nobody gives it back.
    if (status == 0)
        status = run(
            {"reg", "add", R"(HKCU\Software\Wine\X11 Driver)", "/v", "Managed", "/d", "N", "/f"});
    end_all(); // wineboot leaves its services running for a while
    // The user folder is named after the user who made the prefix.
    std::error_code ec;
    // With the error code a missing users folder gives an empty loop instead of an exception.
    // _appdata then stays empty, which the check below reports.
    for (const auto& entry : fs::directory_iterator(prefix() / "drive_c" / "users", ec)) {
        if (entry.is_directory() && entry.path().filename() != "Public")
            _appdata = entry.path() / "AppData" / "Roaming";
    }
    if (status != 0 || _appdata.empty()) {
        // A prefix takes half a gigabyte: a full disk is the usual cause, so say how full.
        const auto space = fs::space(_root, ec);
        // Shifting by 20 turns bytes into units of 1024 * 1024, so 3221225472 bytes are shown as
        // 3072.
        std::ostringstream why;
        why << "wineboot did not make a prefix in " << prefix().string() << " (status " << status
            << ", " << (ec ? 0 : space.available >> 20) << " MB free there): " << said;
        // No destructor runs for a constructor that throws.
        if (std::getenv("PINDREL_E2E_KEEP") == nullptr)
            fs::remove_all(_root, ec);
        throw std::runtime_error(why.str());
    }
}

// Wine's processes end first, as they could still write into the folder while it is being removed.
WinePrefix::~WinePrefix() {
    end_all();
    if (std::getenv("PINDREL_E2E_KEEP") != nullptr)
        return;
    std::error_code ec;
    fs::remove_all(_root, ec);
}

// Starts from the display's environment and adds the prefix. Assigning nullopt is not the same as
// leaving a name out: it takes an inherited variable away from the child.
EnvChanges WinePrefix::env() const {
    EnvChanges env = _x.env();
    env["WINEPREFIX"] = prefix().string();
    env["WINEDEBUG"] = "-all";
    // No offer to install Mono or Gecko, which the program does not use.
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml=";
    env["HOME"] = (_root / "home").string();
    env["LANG"] = "C.UTF-8";
    env["LC_ALL"] = "C.UTF-8";
    env["APPDATA"] = std::nullopt; // Wine sets its own for the prefix's user
    // XServer::env asks for xcb, a Qt plugin for X11 that a Windows build does not have.
    env["QT_QPA_PLATFORM"] = std::nullopt;
    return env;
}

// The extra changes go in last and so win over the prefix's own. The counter gives each run its
// own error file, so stderr_text() of one run never shows another's.
Process WinePrefix::start(const fs::path& exe, const EnvChanges& extra) const {
    EnvChanges env = this->env();
    for (const auto& [k, v] : extra)
        env[k] = v;
    static int runs = 0;
    const fs::path err = _root / ("stderr-" + std::to_string(++runs) + ".txt");
    return Process("/usr/bin/wine", {exe.string()}, env, fs::path{}, err);
}

// Runs a command under Wine to its end and gives its status, or -1 on timeout. Output goes through
// a file and not a pipe, so a command that prints a lot cannot block on a full pipe. *out is
// filled on failure and timeout too, with whatever was written by then.
int WinePrefix::run(const std::vector<std::string>& args, std::string* out,
                    std::chrono::milliseconds timeout) const {
    static int runs = 0;
    const fs::path out_file = _root / ("run-" + std::to_string(++runs) + ".txt");
    Process p("/usr/bin/wine", args, env(), out_file, fs::path{});
    const int status = p.wait(timeout).value_or(-1);
    if (out != nullptr)
        *out = read_text(out_file).value_or("");
    std::error_code ec;
    fs::remove(out_file, ec);
    return status;
}

// Picks windows by the instance name in their class hint, which has to equal the file name of the
// program exactly, case included. Windows without a hint are passed over.
std::vector<Window> WinePrefix::windows_of(const fs::path& exe) const {
    const std::string name = exe.filename().string();
    std::vector<Window> out;
    for (const Window& w : _x.windows()) {
        XClassHint hint{};
        if (XGetClassHint(_x.connection(), w.id, &hint) == 0)
            continue;
        if (hint.res_name != nullptr && name == hint.res_name)
            out.push_back(w);
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return out;
}

// Removes the line end that winepath prints after the path. The status is not looked at, so a
// failed call gives whatever it printed, possibly nothing.
std::string WinePrefix::windows_path(const fs::path& path) const {
    std::string out;
    run({"winepath", "-w", path.string()}, &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// The first call tells the prefix's server to end, and the second waits until it has. Each is
// given 30 seconds and neither result is checked, so a prefix with no server running is no error
// here.
void WinePrefix::end_all() const {
    Process kill("/usr/bin/wineserver", {"-k"}, env());
    kill.wait(30s);
    Process wait("/usr/bin/wineserver", {"-w"}, env());
    wait.wait(30s);
}

// Keeps a persistent wineserver running in the foreground, runs the probe once to bring up the
// services and, if that went well, starts the probe again with --hold. The caller receives both
// processes and must keep them, as destroying a Process kills it.
WinePrefix::Services WinePrefix::boot_services(const fs::path& probe) const {
    for (int attempt = 1;; ++attempt) {
        auto server = std::make_unique<Process>("/usr/bin/wineserver",
                                                std::vector<std::string>{"-p", "-f"}, env());
        const fs::path err = _root / ("boot-" + std::to_string(attempt) + ".txt");
        // What they start inherits the standard error of the process that starts them.
        Process boot("/usr/bin/wine", {probe.string()}, env(), fs::path{}, err);
        // A timeout gives nullopt, which does not equal 0, so it counts as a failed boot like a
        // bad exit status.
        const bool booted = boot.wait(120s) == 0;
        const std::string said = read_text(err).value_or("");
        if (booted && said.find("Unhandled") == std::string::npos)
            return {std::move(server),
                    std::make_unique<Process>("/usr/bin/wine",
                                              std::vector<std::string>{probe.string(), "--hold"},
                                              env())};
        // Three attempts in all; the last failure is reported with what the probe printed. Before
        // another attempt end_all clears away what the failed one left running.
        if (attempt == 3)
            throw std::runtime_error("Wine's services and desktop did not start: " + said);
        end_all();
    }
}

// ---- Desktop

Desktop::Desktop(const XServer& x, const Sandbox& home, bool tray) : _env(home.env()) {
    // The display's variables are written over the sandbox's, so they win where both set one.
    for (const auto& [k, v] : x.env())
        _env[k] = v;
    Display* dpy = x.connection();
    // A window manager that follows the EWMH standard sets this property on the root once it is in
    // charge, which makes it the sign that openbox is ready.
    const Atom check = intern(dpy, "_NET_SUPPORTING_WM_CHECK");
    auto root_has = [&](Atom property) {
        int n = 0;
        Atom* props = XListProperties(dpy, DefaultRootWindow(dpy), &n);
        bool found = false;
        for (int i = 0; i < n; ++i)
            found |= props[i] == property;
        if (props != nullptr)
            XFree(props);
        return found;
    };
    _wm = std::make_unique<Process>("/usr/bin/openbox", std::vector<std::string>{}, _env);
    if (!wait_until([&] { return root_has(check); }, 15s))
        throw std::runtime_error("openbox did not start");
    // Debian's own panel configuration, with or without its tray ("S").
    const fs::path config = home.root() / (tray ? "tint2-tray.rc" : "tint2-plain.rc");
    std::string rc = read_text("/etc/xdg/tint2/tint2rc").value_or("");
    if (!tray) {
        // at is the line feed before the entry, so the search for the end starts one further on.
        // The whole line is replaced, whatever items it held. If it is the last line with no line
        // feed, end is npos and replace stops at the end of the text.
        const auto at = rc.find("\npanel_items = ");
        if (at == std::string::npos)
            throw std::runtime_error("tint2's configuration has no panel_items");
        const auto end = rc.find('\n', at + 1);
        rc.replace(at, end - at, "\npanel_items = LTC");
    }
    write_text(config, rc);
    // tint2 waits for a window manager before it sets up its panel.
    _panel = std::make_unique<Process>("/usr/bin/tint2",
                                       std::vector<std::string>{"-c", config.string()}, _env);
    // A running tray owns this selection for screen 0, so an owner shows that the tray is ready.
    const Atom selection = intern(dpy, "_NET_SYSTEM_TRAY_S0");
    const bool up = wait_until(
        [&] {
            if (tray)
                return XGetSelectionOwner(dpy, selection) != 0;
            // The panel is up once its window is mapped.
            for (const Window& w : x.windows())
                if (w.geometry.height() <= 40 && w.geometry.width() == x.size().width())
                    return true;
            return false;
        },
        15s);
    if (!up)
        throw std::runtime_error("tint2 did not start");
}

// Returns only when the compositor has announced itself, so a test can rely on blending from then
// on.
Compositor::Compositor(const XServer& x) : _x(x) {
    _process = std::make_unique<Process>("/usr/bin/xcompmgr", std::vector<std::string>{}, x.env());
    if (!wait_until([&] { return owned(); }, 15s))
        throw std::runtime_error("xcompmgr did not start");
}

// The server drops the selection when the compositor's connection closes. Waiting for that keeps
// the test from going on while the display still counts as composited.
void Compositor::stop() {
    _process->stop();
    if (!wait_until([&] { return !owned(); }, 10s))
        throw std::runtime_error("xcompmgr did not stop");
}

// By convention a compositing manager owns this selection for screen 0. The server is asked each
// time, so the answer is never stale.
bool Compositor::owned() const {
    Display* dpy = _x.connection();
    return XGetSelectionOwner(dpy, intern(dpy, "_NET_WM_CM_S0")) != 0;
}

// ---- the rounded rim

QImage corner_block(const XServer& x, const QRect& window, Corner corner) {
    // bottomRight() is the last pixel inside the window, hence n - 1. A 200 by 100 window at (100,
    // 100) ends at (299, 199), and its block runs from (284, 184) to that pixel.
    const int n = 16;
    const QPoint at =
        corner == Corner::TopLeft ? window.topLeft() : window.bottomRight() - QPoint(n - 1, n - 1);
    return x.screenshot(QRect(at, QSize(n, n)));
}

// The outermost pixel of the corner lies outside the rounded edge, so it shows what is behind the
// window.
QRgb behind(const QImage& block, Corner corner) {
    return corner == Corner::TopLeft ? block.pixel(0, 0)
                                     : block.pixel(block.width() - 1, block.height() - 1);
}

// Judges the rim by the darkest grey in two opposite corner blocks, and both must pass. It needs a
// white background behind the window; with any other the answer is false.
bool card_rim(const XServer& x, const QRect& window, bool blended) {
    // The fringe: card pixels mixed toward the key are far darker than any of the card.
    constexpr int FRINGE = 64;
    // Blended into white, the card's rim is no darker than its own light edge.
    constexpr int BLENDED = 160;
    for (Corner corner : {Corner::TopLeft, Corner::BottomRight}) {
        const QImage block = corner_block(x, window, corner);
        if (behind(block, corner) != qRgb(255, 255, 255))
            return false;
        int darkest = 255;
        for (int y = 0; y < block.height(); ++y)
            for (int col = 0; col < block.width(); ++col)
                darkest = std::min(darkest, qGray(block.pixel(col, y)));
        // A darkest grey of 200 passes only as blended and one of 30 only as fringed; 100 lies
        // between the two limits and fails either way.
        if (blended ? darkest < BLENDED : darkest >= FRINGE)
            return false;
    }
    return true;
}

// ---- program and files

fs::path program_path() {
    return PINDREL_EXE;
}

// Layers the environment: sandbox first, then the display, then the test's own changes, each
// winning over the one before. Each start gets a numbered file for standard error in the sandbox,
// which is removed along with it.
Process start_program(const XServer& x, const Sandbox& home, const EnvChanges& extra) {
    EnvChanges env = home.env();
    for (const auto& [k, v] : x.env())
        env[k] = v;
    for (const auto& [k, v] : extra)
        env[k] = v;
    static int runs = 0;
    const fs::path err = home.root() / ("stderr-" + std::to_string(++runs) + ".txt");
    return Process(program_path(), {}, env, fs::path{}, err);
}

// nullopt means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::optional<Json> read_json(const fs::path& path) {
    auto text = read_text(path);
    if (!text)
        return std::nullopt;
    // Parsing with exceptions off turns a file caught half written into nullopt, so a test can
    // simply poll until it reads well.
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded())
        return std::nullopt;
    return j;
}

// Gives the first record with this id. With inside set, the record is looked for in that member of
// each list entry, otherwise the entry itself is the record.
std::optional<Json> stored_entry(const fs::path& file, long long id, const char* inside) {
    const auto list = read_json(file);
    if (!list || !list->is_array())
        return std::nullopt;
    for (const Json& e : *list) {
        // An entry without the member yields null, which the object test turns away. A record
        // without an id counts as -1, so -1 is no id to search for.
        const Json& r = inside ? e.value(inside, Json()) : e;
        if (r.is_object() && r.value("id", -1LL) == id)
            return r;
    }
    return std::nullopt;
}

// nullopt covers an unreadable file, an unknown id and a text that is missing or not a string.
std::optional<std::string> stored_text_of(const fs::path& notes, long long id) {
    const std::optional<Json> entry = stored_entry(notes, id);
    if (!entry || !entry->contains("text") || !(*entry)["text"].is_string())
        return std::nullopt;
    return (*entry)["text"].get<std::string>();
}

// Compares whole contents byte for byte and leaves out notes.json. The names come in the order of
// the directory, which is not sorted, and a missing folder throws.
std::vector<std::string> files_holding(const fs::path& dir, const std::string& bytes) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name != "notes.json" && read_text(e.path()) == bytes)
            names.push_back(name);
    }
    return names;
}

// A missing record becomes JSON null, so a test can compare the result without unpacking an
// optional.
Json stored_record(const fs::path& notes, long long id) {
    return stored_entry(notes, id).value_or(Json(nullptr));
}

// Goes by position in the list, not by id. The size is checked before the element is touched; a
// text that is not a string makes get() throw.
std::optional<std::string> stored_text(const fs::path& notes, std::size_t index) {
    auto j = read_json(notes);
    if (!j || !j->is_array() || j->size() <= index || !(*j)[index].contains("text"))
        return std::nullopt;
    return (*j)[index]["text"].get<std::string>();
}

// Builds a pinned yellow note record whose x, y, w and h come from the rectangle: QRect(10, 20,
// 300, 200) gives 10, 20, 300 and 200.
Json paper_note(long long id, const std::string& text, const QRect& at) {
    return Json{{"id", id},         {"text", text},      {"todos", Json::array()}, {"mode", "note"},
                {"style", "skeuo"}, {"color", "yellow"}, {"pinned", true},         {"x", at.x()},
                {"y", at.y()},      {"w", at.width()},   {"h", at.height()}};
}

void write_text(const fs::path& path, const std::string& text) {
    // A bare file name has no parent, and there is then nothing to create.
    if (path.has_parent_path())
        fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// Takes the most frequent colour as the ground. On a tie the first one the hash yields stays, and
// that order is not fixed; an empty image gives a default Ground.
Ground ground_of(const QImage& image) {
    QHash<QRgb, long> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    Ground ground;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > ground.count)
            ground = {it.key(), it.value()};
    return ground;
}

// Counts everything that is not the ground colour: 90 white pixels out of 10 by 10 leave 10 drawn.
long drawn_pixels(const QImage& image) {
    return static_cast<long>(image.width()) * image.height() - ground_of(image).count;
}

// Images of different sizes count as wholly different, by the larger area: 100 by 50 against 80 by
// 80 gives 6400. Otherwise both go to RGB32 first, so each row can be compared as whole pixels.
long count_differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return static_cast<long>(std::max(a.width() * a.height(), b.width() * b.height()));
    const QImage ca = a.convertToFormat(QImage::Format_RGB32);
    const QImage cb = b.convertToFormat(QImage::Format_RGB32);
    long n = 0;
    for (int y = 0; y < ca.height(); ++y) {
        const QRgb* la = reinterpret_cast<const QRgb*>(ca.constScanLine(y));
        const QRgb* lb = reinterpret_cast<const QRgb*>(cb.constScanLine(y));
        for (int x = 0; x < ca.width(); ++x)
            n += la[x] != lb[x] ? 1 : 0;
    }
    return n;
}

// HOME is that of the test process, not of a sandbox, so the picture outlives the test. The path
// is returned whether or not the saving worked.
fs::path save_artifact(const QImage& image, const std::string& name) {
    const char* home = std::getenv("HOME");
    const fs::path dir = fs::path(home != nullptr ? home : "/tmp") / "artifacts";
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path path = dir / name;
    image.save(QString::fromStdString(path.string()));
    return path;
}

// Gives an empty string when the window is gone or has no UTF-8 name. The length limit counts
// units of four bytes, so 1 << 16 allows 262144 bytes.
std::string window_name(const XServer& x, unsigned long id) {
    Display* dpy = x.connection();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    if (XGetWindowProperty(dpy, id, XInternAtom(dpy, "_NET_WM_NAME", False), 0, 1 << 16, False,
                           XInternAtom(dpy, "UTF8_STRING", False), &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        name.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return name;
}

} // namespace pindrel::e2e
