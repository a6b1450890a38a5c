#pragma once
// Objects kept per thread (caches, reused buffers) without thread_local destructors.
// The Windows toolchain frees a thread's thread_local storage before it runs the
// destructors of the objects in it when the thread ends: a thread_local object with a
// destructor then frees its memory a second time and corrupts the heap. Here each
// object is reached through a plain pointer of its thread and destroyed while the
// thread still runs, by release_thread_caches(), which every worker thread calls
// through a ThreadCachesScope before it ends. The main thread's live as long as the
// process.
#include <functional>

namespace pindrel::platform {

namespace detail {
// Destroys the object when release_thread_caches() runs on this thread.
void keep_until_release(std::function<void()> destroy);
} // namespace detail

// This thread's object of `slot`, a thread_local pointer of the caller's (a pointer has
// no destructor), made on first use and again after a release.
template <class T> T& thread_cache(T*& slot) {
    if (slot == nullptr) {
        slot = new T();
        detail::keep_until_release([&slot] {
            delete slot;
            slot = nullptr;
        });
    }
    return *slot;
}

// Destroys this thread's objects of thread_cache, the latest made first.
void release_thread_caches();

// Releases the thread's objects when a worker's job ends, however it ends.
class ThreadCachesScope {
public:
    ThreadCachesScope() = default;
    ~ThreadCachesScope() { release_thread_caches(); }
    ThreadCachesScope(const ThreadCachesScope&) = delete;
    ThreadCachesScope& operator=(const ThreadCachesScope&) = delete;
};

} // namespace pindrel::platform
