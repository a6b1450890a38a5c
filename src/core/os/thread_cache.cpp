#include "core/os/thread_cache.h"

#include <utility>
#include <vector>

namespace pindrel::platform {

namespace {

using Releases = std::vector<std::function<void()>>;

// The list itself is kept the same way: a plain pointer per thread.
thread_local Releases* releases = nullptr;

} // namespace

void detail::keep_until_release(std::function<void()> destroy) {
    if (releases == nullptr)
        releases = new Releases;
    releases->push_back(std::move(destroy));
}

void release_thread_caches() {
    // A destructor may use another cache of the thread and so make it anew: that one
    // lands in a fresh list, released in the next round.
    while (Releases* mine = releases) {
        releases = nullptr;
        for (auto it = mine->rbegin(); it != mine->rend(); ++it)
            (*it)();
        delete mine;
    }
}

} // namespace pindrel::platform
