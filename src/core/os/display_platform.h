#pragma once
// Which display system the toolkit uses, decided before the application object exists.

namespace pindrel::platform {

// Whether the toolkit should run through the X server: where one is reachable (also
// XWayland inside a Wayland session) and the user chose no platform. Only there do notes
// keep their stored places and stay on top.
bool prefer_x11_display();

} // namespace pindrel::platform
