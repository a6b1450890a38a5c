#include "core/os/screen_capture.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

// The X server has no capture that leaves windows out, so the area is rebuilt: the
// desktop picture, then every other top-level window's own contents over it, read from
// the off-screen copies that composite redirection keeps of them.
//
// The capture has a connection of its own rather than Qt's: errors of its requests
// (a window that closes mid-capture is routine) come back here synchronously instead of
// reaching Qt's event loop as warnings, the redirection lives exactly as long as this
// connection, and it works where there is no Qt X11 application at all.
//
// Round trips dominate the cost, so independent questions are asked together through
// the connection's xcb side, and the pixels come back through shared memory.

namespace pindrel::platform {

namespace {

// X errors and a lost server, caught while one capture runs. Both handlers are
// process-wide in Xlib; they are installed only around the capture's own requests and
// pass other connections' troubles to the handlers that were there before.
class ErrorTrap {
public:
    explicit ErrorTrap(Display*& dpy) : _dpy(dpy) {
        _active = this;
        _prev_error = XSetErrorHandler(on_error);
        _prev_io = XSetIOErrorHandler(on_io_error);
    }
    ~ErrorTrap() {
        XSetErrorHandler(_prev_error);
        XSetIOErrorHandler(_prev_io);
        _active = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Errors seen so far on the trapped connection.
    int errors() const { return _errors; }

private:
    static int on_error(Display* dpy, XErrorEvent* event) {
        if (_active != nullptr && dpy == _active->_dpy) {
            ++_active->_errors;
            return 0;
        }
        return _active != nullptr && _active->_prev_error ? _active->_prev_error(dpy, event) : 0;
    }
    static int on_io_error(Display* dpy) {
        // Returning lets the connection's exit handler (see CaptureDisplay) mark it lost
        // instead of ending the process.
        if (_active != nullptr && dpy == _active->_dpy)
            return 0;
        return _active != nullptr && _active->_prev_io ? _active->_prev_io(dpy) : 0;
    }

    static inline ErrorTrap* _active = nullptr;
    Display*& _dpy;
    XErrorHandler _prev_error = nullptr;
    XIOErrorHandler _prev_io = nullptr;
    int _errors = 0;
};

// A shared-memory image the server writes the pixels into, grown as needed.
class SharedImage {
public:
    // An image of w x h over the segment; nullptr when shared memory cannot be used.
    // Must run inside an ErrorTrap.
    XImage* image(Display* dpy, const ErrorTrap& trap, int w, int h) {
        Visual* visual = DefaultVisual(dpy, DefaultScreen(dpy));
        const auto depth = static_cast<unsigned>(DefaultDepth(dpy, DefaultScreen(dpy)));
        XImage* image = XShmCreateImage(dpy, visual, depth, ZPixmap, nullptr, &_info,
                                        static_cast<unsigned>(w), static_cast<unsigned>(h));
        if (image == nullptr)
            return nullptr;
        const std::size_t size = static_cast<std::size_t>(image->bytes_per_line) * h;
        if (size > _size && !grow(dpy, trap, size)) {
            XDestroyImage(image);
            return nullptr;
        }
        image->data = _info.shmaddr;
        return image;
    }
    // Frees an image from image() (the segment stays).
    static void release(XImage* image) {
        image->data = nullptr;
        XDestroyImage(image);
    }
    void detach(Display* dpy) {
        if (_size == 0)
            return;
        if (dpy != nullptr)
            XShmDetach(dpy, &_info);
        shmdt(_info.shmaddr);
        _info = {};
        _size = 0;
    }

private:
    bool grow(Display* dpy, const ErrorTrap& trap, std::size_t size) {
        detach(dpy);
        XShmSegmentInfo info{};
        info.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
        if (info.shmid < 0)
            return false;
        info.shmaddr = static_cast<char*>(shmat(info.shmid, nullptr, 0));
        info.readOnly = False;
        const int errors_before = trap.errors();
        const bool attached = info.shmaddr != reinterpret_cast<char*>(-1) &&
                              XShmAttach(dpy, &info) && (XSync(dpy, False), true) &&
                              trap.errors() == errors_before; // a remote server cannot
        // Marked for removal at once: it goes when both sides have let go of it.
        shmctl(info.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (info.shmaddr != reinterpret_cast<char*>(-1))
                shmdt(info.shmaddr);
            return false;
        }
        _info = info;
        _size = size;
        return true;
    }

    XShmSegmentInfo _info{};
    std::size_t _size = 0;
};

// The capture's connection, opened on first use and kept, since the redirection ends
// with it. Opened again when DISPLAY names another server or the server went away.
class CaptureDisplay {
public:
    ~CaptureDisplay() {
        // At exit the server may be gone already; closing must not end the process early.
        ErrorTrap trap(_dpy);
        close();
    }

    Display*& handle() { return _dpy; }
    bool composite() const { return _composite; }
    bool fixes() const { return _fixes; }
    const Atom* desktop_atoms() const { return _desktop_atoms; }

    // Must run inside an ErrorTrap on handle().
    bool open() {
        const char* env = std::getenv("DISPLAY");
        const std::string name = env != nullptr ? env : "";
        if (_dpy != nullptr && !_lost && name == _name)
            XEventsQueued(_dpy, QueuedAfterReading); // notices a server that has gone
        if (_dpy != nullptr && (_lost || name != _name))
            close();
        if (_dpy != nullptr)
            return true;
        _dpy = XOpenDisplay(nullptr);
        if (_dpy == nullptr)
            return false;
        _name = name;
        _lost = false;
        XSetIOErrorExitHandler(_dpy, on_lost, this);

        int event_base = 0, error_base = 0;
        if (!XRenderQueryExtension(_dpy, &event_base, &error_base)) {
            close(); // every server since long has it; without it nothing is drawn
            return false;
        }
        int major = 0, minor = 0;
        _fixes = XFixesQueryExtension(_dpy, &event_base, &error_base) &&
                 XFixesQueryVersion(_dpy, &major, &minor) && major >= 2;
        major = 0;
        minor = 2;
        _composite = XCompositeQueryExtension(_dpy, &event_base, &error_base) &&
                     XCompositeQueryVersion(_dpy, &major, &minor) &&
                     (major > 0 || minor >= 2); // 0.2 brought NameWindowPixmap
        _shm = XShmQueryExtension(_dpy);
        _desktop_atoms[0] = XInternAtom(_dpy, "_XROOTPMAP_ID", False);
        _desktop_atoms[1] = XInternAtom(_dpy, "ESETROOT_PMAP_ID", False);
        if (_composite) {
            // Automatic: the server keeps showing the windows itself, so nothing on
            // the screen changes; it only keeps their contents off-screen too.
            XCompositeRedirectSubwindows(_dpy, DefaultRootWindow(_dpy), CompositeRedirectAutomatic);
        }
        XSync(_dpy, False);
        return !_lost;
    }

    // A pixmap of w x h at the screen's depth, kept for the next capture of that size.
    Pixmap canvas(int w, int h) {
        if (_canvas != 0 && (w != _canvas_w || h != _canvas_h)) {
            XFreePixmap(_dpy, _canvas);
            _canvas = 0;
        }
        if (_canvas == 0) {
            _canvas = XCreatePixmap(_dpy, DefaultRootWindow(_dpy), static_cast<unsigned>(w),
                                    static_cast<unsigned>(h),
                                    static_cast<unsigned>(DefaultDepth(_dpy, DefaultScreen(_dpy))));
            _canvas_w = w;
            _canvas_h = h;
        }
        return _canvas;
    }

    // The desktop pixmap's format and size, asked for once per pixmap (setters make a
    // new pixmap when they change the picture).
    bool knows_desktop(Pixmap pixmap) const { return pixmap == _desktop && pixmap != 0; }
    XRenderPictFormat* known_desktop_format() const { return _desktop_format; }
    void remember_desktop(Pixmap pixmap, XRenderPictFormat* format, int w, int h) {
        _desktop = pixmap;
        _desktop_format = format;
        _desktop_w = w;
        _desktop_h = h;
    }
    int desktop_w() const { return _desktop_w; }
    int desktop_h() const { return _desktop_h; }

    // The shared image for a read of w x h, or nullptr to read through the socket.
    XImage* shared_image(const ErrorTrap& trap, int w, int h) {
        if (!_shm)
            return nullptr;
        XImage* image = _shared.image(_dpy, trap, w, h);
        _shm = image != nullptr; // a server that refused once (remote) is not asked again
        return image;
    }

private:
    static void on_lost(Display*, void* self) { static_cast<CaptureDisplay*>(self)->_lost = true; }
    void close() {
        if (_dpy != nullptr) {
            _shared.detach(_lost ? nullptr : _dpy);
            XCloseDisplay(_dpy); // safe on a lost connection: it then sends nothing
        }
        _dpy = nullptr;
        _composite = _fixes = _shm = false;
        _canvas = 0;
        _desktop = 0;
        _desktop_format = nullptr;
    }

    Display* _dpy = nullptr;
    std::string _name;
    bool _lost = false;
    bool _composite = false;
    bool _fixes = false;
    bool _shm = false;
    Atom _desktop_atoms[2] = {None, None};
    Pixmap _canvas = 0;
    int _canvas_w = 0, _canvas_h = 0;
    Pixmap _desktop = 0;
    XRenderPictFormat* _desktop_format = nullptr;
    int _desktop_w = 0, _desktop_h = 0;
    SharedImage _shared;
};

CaptureDisplay& capture_display() {
    static CaptureDisplay display;
    return display;
}

// A reply of xcb, freed with free() as xcb wants.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T, typename Cookie, typename Fn>
Reply<T> wait_reply(xcb_connection_t* c, Cookie cookie, Fn fn) {
    xcb_generic_error_t* error = nullptr;
    T* r = fn(c, cookie, &error);
    std::free(error); // a window that has gone: no reply, nothing to report
    return Reply<T>(r, &std::free);
}

// The root's children that hold one of `own` (the window itself, or the frame a
// reparenting window manager put around it). One round trip per level of nesting:
// every window's parent is asked for at once.
std::unordered_set<Window> own_top_levels(xcb_connection_t* c, Window root,
                                          const std::vector<std::uintptr_t>& own) {
    std::unordered_set<Window> out;
    std::vector<xcb_window_t> level(own.begin(), own.end());
    for (int depth = 0; depth < 16 && !level.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> cookies;
        for (const xcb_window_t w : level)
            cookies.push_back(xcb_query_tree(c, w));
        std::vector<xcb_window_t> next;
        for (std::size_t i = 0; i < level.size(); ++i) {
            const auto tree =
                wait_reply<xcb_query_tree_reply_t>(c, cookies[i], xcb_query_tree_reply);
            if (!tree)
                continue; // gone, or no window at all
            if (tree->parent == root)
                out.insert(level[i]);
            else if (tree->parent != XCB_NONE)
                next.push_back(tree->parent);
        }
        level = std::move(next);
    }
    return out;
}

// A mapped top-level window as the capture needs it: its outer box (border included)
// in root coordinates and its visual.
struct TopLevel {
    Window id;
    int x, y, w, h, border;
    xcb_visualid_t visual;
};

// The mapped, drawable children of the root in `tree`, bottom to top, but `skip`.
// Their attributes and geometries are asked for all at once: one round trip, however
// many windows a desktop has (most of them unmapped).
std::vector<TopLevel> mapped_top_levels(xcb_connection_t* c, const xcb_query_tree_reply_t* tree,
                                        const std::unordered_set<Window>& skip) {
    std::vector<TopLevel> out;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    std::vector<xcb_window_t> asked;
    std::vector<xcb_get_window_attributes_cookie_t> attrs;
    std::vector<xcb_get_geometry_cookie_t> geometries;
    for (int i = 0; i < count; ++i) {
        if (skip.count(children[i]) != 0)
            continue;
        asked.push_back(children[i]);
        attrs.push_back(xcb_get_window_attributes(c, children[i]));
        geometries.push_back(xcb_get_geometry(c, children[i]));
    }
    for (std::size_t i = 0; i < asked.size(); ++i) {
        const auto a = wait_reply<xcb_get_window_attributes_reply_t>(
            c, attrs[i], xcb_get_window_attributes_reply);
        const auto g =
            wait_reply<xcb_get_geometry_reply_t>(c, geometries[i], xcb_get_geometry_reply);
        if (!a || !g || a->map_state != XCB_MAP_STATE_VIEWABLE ||
            a->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
            continue;
        out.push_back({asked[i], g->x, g->y, g->width + 2 * g->border_width,
                       g->height + 2 * g->border_width, g->border_width, a->visual});
    }
    return out;
}

// The pixmap of the first of the desktop properties that names one; 0 if none.
Pixmap desktop_pixmap(xcb_connection_t* c, xcb_get_property_cookie_t (&cookies)[2]) {
    Pixmap found = 0;
    for (auto& cookie : cookies) {
        const auto prop = wait_reply<xcb_get_property_reply_t>(c, cookie, xcb_get_property_reply);
        if (found == 0 && prop && prop->type == XCB_ATOM_PIXMAP && prop->format == 32 &&
            xcb_get_property_value_length(prop.get()) == 4)
            found = *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(prop.get()));
    }
    return found;
}

XRenderPictFormat* format_for_depth(Display* dpy, int depth) {
    if (depth == DefaultDepth(dpy, DefaultScreen(dpy)))
        return XRenderFindVisualFormat(dpy, DefaultVisual(dpy, DefaultScreen(dpy)));
    if (depth == 32)
        return XRenderFindStandardFormat(dpy, PictStandardARGB32);
    if (depth == 24)
        return XRenderFindStandardFormat(dpy, PictStandardRGB24);
    return nullptr;
}

XRenderPictFormat* format_of_visual(Display* dpy, xcb_visualid_t id) {
    XVisualInfo wanted{};
    wanted.visualid = id;
    int count = 0;
    XVisualInfo* info = XGetVisualInfo(dpy, VisualIDMask, &wanted, &count);
    if (info == nullptr)
        return nullptr;
    XRenderPictFormat* format = count > 0 ? XRenderFindVisualFormat(dpy, info->visual) : nullptr;
    XFree(info);
    return format;
}

// The area being built: a picture on the canvas, whose corner is (x, y) of the root.
struct Area {
    Picture dest;
    int x, y, w, h;
};

// Paints the desktop picture over the area, tiled from the root's corner as the root
// shows it.
void paint_desktop(Display* dpy, const Area& area, Pixmap pixmap, XRenderPictFormat* format, int pw,
                   int ph) {
    XRenderPictureAttributes attrs{};
    // Tiling is the slow way; a wallpaper of the screen's size covers the area as it is.
    attrs.repeat = area.x + area.w > pw || area.y + area.h > ph ? RepeatNormal : RepeatNone;
    const Picture source = XRenderCreatePicture(dpy, pixmap, format, CPRepeat, &attrs);
    XRenderComposite(dpy, PictOpSrc, source, None, area.dest, area.x, area.y, 0, 0, 0, 0,
                     static_cast<unsigned>(area.w), static_cast<unsigned>(area.h));
    XRenderFreePicture(dpy, source);
}

// Paints `windows` over the area, bottom to top, from the contents the server keeps of
// them off-screen. True when at least one of them reached the area.
bool paint_windows(Display* dpy, const std::vector<TopLevel>& windows, bool use_shapes,
                   const Area& area) {
    std::unordered_map<xcb_visualid_t, XRenderPictFormat*> formats;
    bool painted = false;
    for (const TopLevel& win : windows) {
        const int left = win.x - area.x, top = win.y - area.y;
        if (left >= area.w || top >= area.h || left + win.w <= 0 || top + win.h <= 0)
            continue;
        auto [it, fresh] = formats.try_emplace(win.visual, nullptr);
        if (fresh)
            it->second = format_of_visual(dpy, win.visual);
        XRenderPictFormat* format = it->second;
        if (format == nullptr)
            continue;
        // Any of these may fail with the window just gone; the error trap swallows that
        // and nothing is painted for it.
        const Pixmap pixmap = XCompositeNameWindowPixmap(dpy, win.id);
        const Picture source = XRenderCreatePicture(dpy, pixmap, format, 0, nullptr);
        XserverRegion shape = None;
        if (use_shapes) {
            // A shaped window's pixmap is still a rectangle; only its shape is shown.
            shape = XFixesCreateRegionFromWindow(dpy, win.id, WindowRegionBounding);
            XFixesSetPictureClipRegion(dpy, area.dest, left + win.border, top + win.border, shape);
        }
        // The named pixmap covers the border too; its corner is the window's outer one.
        const int op = format->direct.alphaMask != 0 ? PictOpOver : PictOpSrc;
        XRenderComposite(dpy, op, source, None, area.dest, 0, 0, 0, 0, left, top,
                         static_cast<unsigned>(win.w), static_cast<unsigned>(win.h));
        if (shape != None) {
            XFixesSetPictureClipRegion(dpy, area.dest, 0, 0, None);
            XFixesDestroyRegion(dpy, shape);
        }
        XRenderFreePicture(dpy, source);
        XFreePixmap(dpy, pixmap);
        painted = true;
    }
    return painted;
}

int mask_shift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Copies `image` (cw x ch) into `rgb` (w wide) at (dx, dy).
void copy_out(XImage* image, const Visual* visual, int cw, int ch, int dx, int dy, int w,
              std::vector<std::uint8_t>& rgb) {
    const unsigned long masks[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
    const bool plain = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                       masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
    int shifts[3];
    unsigned long maxima[3];
    for (int c = 0; c < 3; ++c) {
        shifts[c] = mask_shift(masks[c]);
        maxima[c] = masks[c] >> shifts[c];
    }
    for (int row = 0; row < ch; ++row) {
        std::uint8_t* out = rgb.data() + (static_cast<std::size_t>(dy + row) * w + dx) * 3;
        if (plain) {
            const auto* in = reinterpret_cast<const std::uint8_t*>(image->data) +
                             static_cast<std::size_t>(row) * image->bytes_per_line;
            for (int col = 0; col < cw; ++col, in += 4, out += 3) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
            }
            continue;
        }
        for (int col = 0; col < cw; ++col, out += 3) {
            const unsigned long pixel = XGetPixel(image, col, row);
            for (int c = 0; c < 3; ++c) {
                const unsigned long v = (pixel & masks[c]) >> shifts[c];
                out[c] = static_cast<std::uint8_t>(maxima[c] == 0 ? 0 : v * 255 / maxima[c]);
            }
        }
    }
}

// Reads the canvas into `rgb` at (dx, dy). This is the capture's last request, so every
// error of the ones before it has been seen when it returns.
bool read_canvas(CaptureDisplay& display, const ErrorTrap& trap, Pixmap canvas, int cw, int ch,
                 int dx, int dy, int w, std::vector<std::uint8_t>& rgb) {
    Display* dpy = display.handle();
    Visual* visual = DefaultVisual(dpy, DefaultScreen(dpy));
    if (XImage* shared = display.shared_image(trap, cw, ch)) {
        const bool ok = XShmGetImage(dpy, canvas, shared, 0, 0, AllPlanes);
        if (ok)
            copy_out(shared, visual, cw, ch, dx, dy, w, rgb);
        SharedImage::release(shared);
        return ok;
    }
    XImage* image = XGetImage(dpy, canvas, 0, 0, static_cast<unsigned>(cw),
                              static_cast<unsigned>(ch), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    copy_out(image, visual, cw, ch, dx, dy, w, rgb);
    XDestroyImage(image);
    return true;
}

} // namespace

bool capture_screen(int x, int y, int w, int h, const std::vector<std::uintptr_t>& own_windows,
                    std::vector<std::uint8_t>& rgb) {
    if (w <= 0 || h <= 0)
        return false;
    CaptureDisplay& display = capture_display();
    ErrorTrap trap(display.handle());
    if (!display.open())
        return false;
    Display* dpy = display.handle();
    xcb_connection_t* c = XGetXCBConnection(dpy);
    const Window root = DefaultRootWindow(dpy);

    // Everything that does not depend on an answer is asked at once.
    xcb_get_property_cookie_t desktop_cookies[2];
    for (int i = 0; i < 2; ++i)
        desktop_cookies[i] =
            xcb_get_property(c, 0, root, display.desktop_atoms()[i], XCB_ATOM_PIXMAP, 0, 1);
    xcb_query_tree_cookie_t tree_cookie{};
    if (display.composite())
        tree_cookie = xcb_query_tree(c, root);
    const auto skip =
        display.composite() ? own_top_levels(c, root, own_windows) : std::unordered_set<Window>{};
    const Pixmap desktop = desktop_pixmap(c, desktop_cookies);
    if (!display.composite() && desktop == 0)
        return false; // nothing to build the area from
    std::optional<xcb_get_geometry_cookie_t> desktop_geometry;
    if (desktop != 0 && !display.knows_desktop(desktop))
        desktop_geometry = xcb_get_geometry(c, desktop);
    std::vector<TopLevel> windows;
    if (display.composite()) {
        if (const auto tree =
                wait_reply<xcb_query_tree_reply_t>(c, tree_cookie, xcb_query_tree_reply))
            windows = mapped_top_levels(c, tree.get(), skip);
    }
    if (desktop_geometry) {
        const auto g =
            wait_reply<xcb_get_geometry_reply_t>(c, *desktop_geometry, xcb_get_geometry_reply);
        // No geometry: the setter went away and its pixmap with it.
        display.remember_desktop(desktop, g ? format_for_depth(dpy, g->depth) : nullptr,
                                 g ? g->width : 0, g ? g->height : 0);
    }
    const bool desktop_usable = desktop != 0 && display.known_desktop_format() != nullptr;

    rgb.assign(static_cast<std::size_t>(w) * h * 3, 0);
    // Only what lies on the screen is drawn; the rest stays black. (Reading beyond the
    // screen would fail, and window contents kept off-screen must not show there.)
    const int screen = DefaultScreen(dpy);
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min<long>(static_cast<long>(x) + w, DisplayWidth(dpy, screen));
    const int bottom = std::min<long>(static_cast<long>(y) + h, DisplayHeight(dpy, screen));
    if (left >= right || top >= bottom)
        return desktop_usable || display.composite();
    XRenderPictFormat* format = XRenderFindVisualFormat(dpy, DefaultVisual(dpy, screen));
    if (format == nullptr)
        return false;

    const Pixmap canvas = display.canvas(right - left, bottom - top);
    const Area area{XRenderCreatePicture(dpy, canvas, format, 0, nullptr), left, top, right - left,
                    bottom - top};
    if (desktop_usable) {
        paint_desktop(dpy, area, desktop, display.known_desktop_format(), display.desktop_w(),
                      display.desktop_h());
    } else {
        const XRenderColor black{0, 0, 0, 0xFFFF};
        XRenderFillRectangle(dpy, PictOpSrc, area.dest, &black, 0, 0, static_cast<unsigned>(area.w),
                             static_cast<unsigned>(area.h));
    }
    const bool painted = display.composite() && paint_windows(dpy, windows, display.fixes(), area);
    XRenderFreePicture(dpy, area.dest);
    const bool read = read_canvas(display, trap, canvas, area.w, area.h, left - x, top - y, w, rgb);
    // Neither a desktop picture nor any window: nothing is known about the area.
    return read && (desktop_usable || painted);
}

} // namespace pindrel::platform
