#include "core/os/compositing.h"

namespace pindrel::platform {

// Windows blends a layered window into what lies behind it by the alpha of its pixels,
// with or without the desktop's composition (which Windows 8 and later always run), so
// there is nothing to follow.
struct CompositorWatch::Watch {};

CompositorWatch::CompositorWatch(std::function<void()>) {}

CompositorWatch::~CompositorWatch() = default;

bool CompositorWatch::blends() const {
    return true;
}

} // namespace pindrel::platform
