#include "platform/screen_capture.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrender.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_set>

// The X server has no capture that leaves windows out, so the area is rebuilt: the
// desktop picture, then every other top-level window's own contents over it, read from
// the off-screen copies that composite redirection keeps of them.
//
// The capture has a connection of its own rather than Qt's: errors of its requests
// (a window that closes mid-capture is routine) come back here synchronously instead of
// reaching Qt's event loop as warnings, the redirection lives exactly as long as this
// connection, and it works where there is no Qt X11 application at all.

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

private:
    static int on_error(Display* dpy, XErrorEvent* event) {
        if (_active != nullptr && dpy == _active->_dpy)
            return 0;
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
        if (_composite) {
            // Automatic: the server keeps showing the windows itself, so nothing on
            // the screen changes; it only keeps their contents off-screen too.
            XCompositeRedirectSubwindows(_dpy, DefaultRootWindow(_dpy), CompositeRedirectAutomatic);
            XSync(_dpy, False);
        }
        return !_lost;
    }

private:
    static void on_lost(Display*, void* self) { static_cast<CaptureDisplay*>(self)->_lost = true; }
    void close() {
        if (_dpy != nullptr)
            XCloseDisplay(_dpy); // safe on a lost connection: it then sends nothing
        _dpy = nullptr;
        _composite = _fixes = false;
    }

    Display* _dpy = nullptr;
    std::string _name;
    bool _lost = false;
    bool _composite = false;
    bool _fixes = false;
};

CaptureDisplay& capture_display() {
    static CaptureDisplay display;
    return display;
}

// The desktop picture that desktop setters publish on the root window; 0 if none.
Pixmap desktop_pixmap(Display* dpy, Window root) {
    for (const char* name : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        const Atom atom = XInternAtom(dpy, name, True);
        if (atom == None)
            continue;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        Pixmap pixmap = 0;
        if (XGetWindowProperty(dpy, root, atom, 0, 1, False, XA_PIXMAP, &type, &format, &items,
                               &after, &data) == Success &&
            data != nullptr) {
            if (type == XA_PIXMAP && format == 32 && items == 1)
                pixmap = *reinterpret_cast<unsigned long*>(data);
            XFree(data);
        }
        if (pixmap != 0)
            return pixmap;
    }
    return 0;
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

// Paints the desktop picture, tiled from the root's corner as the root shows it, over
// `dest` (whose corner is at `origin_x`, `origin_y` of the root). False when there is
// none or it is stale.
bool paint_desktop(Display* dpy, Window root, Picture dest, int origin_x, int origin_y, unsigned w,
                   unsigned h) {
    const Pixmap pixmap = desktop_pixmap(dpy, root);
    if (pixmap == 0)
        return false;
    Window ignored_root = 0;
    int px = 0, py = 0;
    unsigned pw = 0, ph = 0, border = 0, depth = 0;
    if (!XGetGeometry(dpy, pixmap, &ignored_root, &px, &py, &pw, &ph, &border, &depth))
        return false; // the setter went away and its pixmap with it
    XRenderPictFormat* format = format_for_depth(dpy, static_cast<int>(depth));
    if (format == nullptr)
        return false;
    XRenderPictureAttributes attrs{};
    attrs.repeat = RepeatNormal;
    const Picture source = XRenderCreatePicture(dpy, pixmap, format, CPRepeat, &attrs);
    XRenderComposite(dpy, PictOpSrc, source, None, dest, origin_x, origin_y, 0, 0, 0, 0, w, h);
    XRenderFreePicture(dpy, source);
    return true;
}

// The root's children that hold one of `own` (the window itself, or the frame a
// reparenting window manager put around it).
std::unordered_set<Window> own_top_levels(Display* dpy, Window root,
                                          const std::vector<std::uintptr_t>& own) {
    std::unordered_set<Window> out;
    for (const std::uintptr_t id : own) {
        Window window = static_cast<Window>(id);
        for (int depth = 0; window != 0 && depth < 16; ++depth) {
            Window found_root = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(dpy, window, &found_root, &parent, &children, &count))
                break; // gone
            if (children != nullptr)
                XFree(children);
            if (parent == root) {
                out.insert(window);
                break;
            }
            window = parent;
        }
    }
    return out;
}

// Paints every mapped top-level window but `skip` over `dest`, bottom to top. True when
// at least one of them reached the area.
bool paint_windows(Display* dpy, Window root, bool use_shapes, Picture dest, int origin_x,
                   int origin_y, int w, int h, const std::unordered_set<Window>& skip) {
    Window found_root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, root, &found_root, &parent, &children, &count))
        return false;
    bool painted = false;
    for (unsigned i = 0; i < count; ++i) {
        const Window window = children[i];
        if (skip.count(window) != 0)
            continue;
        XWindowAttributes attrs;
        if (!XGetWindowAttributes(dpy, window, &attrs) || attrs.map_state != IsViewable ||
            attrs.c_class == InputOnly)
            continue;
        // The named pixmap covers the border too; its corner is the window's outer one.
        const int outer_w = attrs.width + 2 * attrs.border_width;
        const int outer_h = attrs.height + 2 * attrs.border_width;
        const int left = attrs.x - origin_x, top = attrs.y - origin_y;
        if (left >= w || top >= h || left + outer_w <= 0 || top + outer_h <= 0)
            continue;
        XRenderPictFormat* format = XRenderFindVisualFormat(dpy, attrs.visual);
        if (format == nullptr)
            continue;
        // Any of these may fail with the window just gone; the error trap swallows that
        // and nothing is painted for it.
        const Pixmap pixmap = XCompositeNameWindowPixmap(dpy, window);
        const Picture source = XRenderCreatePicture(dpy, pixmap, format, 0, nullptr);
        XserverRegion shape = None;
        if (use_shapes) {
            // A shaped window's pixmap is still a rectangle; only its shape is shown.
            shape = XFixesCreateRegionFromWindow(dpy, window, WindowRegionBounding);
            XFixesSetPictureClipRegion(dpy, dest, left + attrs.border_width,
                                       top + attrs.border_width, shape);
        }
        const int op = format->direct.alphaMask != 0 ? PictOpOver : PictOpSrc;
        XRenderComposite(dpy, op, source, None, dest, 0, 0, 0, 0, left, top,
                         static_cast<unsigned>(outer_w), static_cast<unsigned>(outer_h));
        if (shape != None) {
            XFixesSetPictureClipRegion(dpy, dest, 0, 0, None);
            XFixesDestroyRegion(dpy, shape);
        }
        XRenderFreePicture(dpy, source);
        XFreePixmap(dpy, pixmap);
        painted = true;
    }
    if (children != nullptr)
        XFree(children);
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
    const int screen = DefaultScreen(dpy);
    const Window root = RootWindow(dpy, screen);
    if (!display.composite() && desktop_pixmap(dpy, root) == 0)
        return false; // nothing to build the area from

    rgb.assign(static_cast<std::size_t>(w) * h * 3, 0);
    // Only what lies on the screen is drawn; the rest stays black. (Reading beyond the
    // screen would fail, and window contents kept off-screen must not show there.)
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min<long>(static_cast<long>(x) + w, DisplayWidth(dpy, screen));
    const int bottom = std::min<long>(static_cast<long>(y) + h, DisplayHeight(dpy, screen));
    if (left >= right || top >= bottom)
        return true;
    const int cw = right - left, ch = bottom - top;

    Visual* visual = DefaultVisual(dpy, screen);
    XRenderPictFormat* format = XRenderFindVisualFormat(dpy, visual);
    if (format == nullptr)
        return false;
    const Pixmap canvas =
        XCreatePixmap(dpy, root, static_cast<unsigned>(cw), static_cast<unsigned>(ch),
                      static_cast<unsigned>(DefaultDepth(dpy, screen)));
    const Picture dest = XRenderCreatePicture(dpy, canvas, format, 0, nullptr);
    const XRenderColor black{0, 0, 0, 0xFFFF};
    XRenderFillRectangle(dpy, PictOpSrc, dest, &black, 0, 0, static_cast<unsigned>(cw),
                         static_cast<unsigned>(ch));

    bool known = paint_desktop(dpy, root, dest, left, top, static_cast<unsigned>(cw),
                               static_cast<unsigned>(ch));
    if (display.composite()) {
        const auto skip = own_top_levels(dpy, root, own_windows);
        known = paint_windows(dpy, root, display.fixes(), dest, left, top, cw, ch, skip) || known;
    }

    XImage* image = XGetImage(dpy, canvas, 0, 0, static_cast<unsigned>(cw),
                              static_cast<unsigned>(ch), AllPlanes, ZPixmap);
    if (image != nullptr) {
        copy_out(image, visual, cw, ch, left - x, top - y, w, rgb);
        XDestroyImage(image);
    }
    XRenderFreePicture(dpy, dest);
    XFreePixmap(dpy, canvas);
    XSync(dpy, False);
    // Neither a desktop picture nor any window: nothing is known about the area.
    return image != nullptr && known;
}

} // namespace pindrel::platform
