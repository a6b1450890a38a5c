#pragma once
// The D-Bus session bus Qt looks for, settled before the application object exists.

namespace pindrel::platform {

// Where no session bus can be found, Qt's AT-SPI bridge has libdbus
// start one through its X11 launcher, forking the whole program to run it while
// the first note waits. Where that launcher is not installed either, the fork can only
// fail: the environment then names no bus, and the bridge learns at once that there is
// none. A bus named, a user bus of the login session, or a launcher found: nothing
// changes.
void forgo_failing_bus_launch();

} // namespace pindrel::platform
