#include "platform/compositing.h"

namespace pindrel::platform {

// Windows keeps the colour key of its window regions: a note's see-through corners do
// not depend on the desktop there.
struct CompositorWatch::Watch {};

CompositorWatch::CompositorWatch(std::function<void()>) {}

CompositorWatch::~CompositorWatch() = default;

bool CompositorWatch::blends() const {
    return false;
}

} // namespace pindrel::platform
