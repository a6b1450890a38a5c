#pragma once
// Who keeps a shown window's pixels between its paints.

namespace pindrel::platform {

// True where the display asks a window to paint again whatever of it comes back into view
// (X11 keeps no pixels of a covered window without a compositing manager, and asks again
// when a compositing manager starts), so that a resting window may give its own copy back
// and draw anew when asked. False where the system shows a window from a copy of its own
// that a partial update needs in full (the layered windows of Windows).
bool window_redrawn_on_expose();

} // namespace pindrel::platform
