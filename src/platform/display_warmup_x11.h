#pragma once
// The X11 side of the connections opened ahead: each user takes its own once.
#include <X11/Xlib.h>
#include <string>

namespace pindrel::platform {

enum class WarmDisplay { window_attrs, compositor };

// The connection opened ahead for `user`, if one was and it reaches the display named
// `name`; else null, and the caller opens its own. Waits while the opening is under way.
Display* take_warm_display(WarmDisplay user, const std::string& name);

} // namespace pindrel::platform
