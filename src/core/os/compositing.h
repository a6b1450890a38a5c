#pragma once
// Whether the desktop blends each window into what lies behind it by the alpha of its
// pixels: a compositing manager on X11 (the owner of _NET_WM_CM_S<screen>), every Wayland
// compositor. Followed while the program runs, as a compositor may start or stop.
#include <functional>
#include <memory>

namespace pindrel::platform {

class CompositorWatch {
public:
    // Follows the desktop of Qt's display; `changed` runs from the event loop
    // each time blending starts or stops. Needs the application object.
    explicit CompositorWatch(std::function<void()> changed);
    ~CompositorWatch();
    CompositorWatch(const CompositorWatch&) = delete;
    CompositorWatch& operator=(const CompositorWatch&) = delete;

    bool blends() const;

private:
    struct Watch;
    std::unique_ptr<Watch> _watch;
};

} // namespace pindrel::platform
