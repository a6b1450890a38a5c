#pragma once
// Which display system Qt uses, decided before the application object exists.

namespace pindrel::platform {

// Whether Qt should run through the X server: where one is reachable (also
// XWayland inside a Wayland session) and the user chose no platform. Only there do notes
// keep their stored places and stay on top.
bool prefer_x11_display();

} // namespace pindrel::platform
