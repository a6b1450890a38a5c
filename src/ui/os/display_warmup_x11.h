#pragma once
// The X11 side of the connections opened ahead: each user takes its own once.
#include <X11/Xlib.h>
#include <string>

namespace pindrel::platform {

enum class WarmDisplay { window_attrs, compositor };

// What each user asks of its connection at its first call, asked ahead on the worker
// (atoms, extensions): Xlib keeps the answers, so the first call waits on no reply for them.
void prepare_window_attrs_display(Display* dpy);
void prepare_compositor_display(Display* dpy);

// The connection opened ahead for `user`, if one was and it reaches the display named
// `name`; else null, and the caller opens its own. Waits while the opening is under way.
Display* take_warm_display(WarmDisplay user, const std::string& name);

} // namespace pindrel::platform
