#include "core/os/thread_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using pindrel::platform::release_thread_caches;
using pindrel::platform::thread_cache;
using pindrel::platform::ThreadCachesScope;

namespace {

// Records where and in which order the objects went.
struct Gone {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
};
Gone gone;

template <int N> struct Tracked {
    std::vector<int> payload = std::vector<int>(1000, N);
    ~Tracked() {
        gone.order.push_back(N);
        gone.threads.push_back(std::this_thread::get_id());
    }
};

thread_local Tracked<1>* first = nullptr;
thread_local Tracked<2>* second = nullptr;
thread_local Tracked<3>* made_while_releasing = nullptr;

// Its destructor uses another cache of the thread, which a release has already emptied.
struct UsesAnother {
    ~UsesAnother() { thread_cache(made_while_releasing).payload[0] = 7; }
};
thread_local UsesAnother* user = nullptr;

} // namespace

TEST(ThreadCache, KeepsOneObjectPerThreadUntilReleasedThenMakesItAnew) {
    gone = {};
    Tracked<1>& mine = thread_cache(first);
    mine.payload[0] = 42;
    EXPECT_EQ(&thread_cache(first), &mine);
    EXPECT_EQ(thread_cache(first).payload[0], 42);

    std::atomic<const void*> theirs{nullptr};
    std::thread([&] {
        const ThreadCachesScope scope;
        theirs = &thread_cache(first);
    }).join();
    EXPECT_NE(theirs.load(), &mine);
    EXPECT_EQ(thread_cache(first).payload[0], 42) << "another thread's release took ours";

    thread_cache(second);
    gone = {};
    release_thread_caches();
    EXPECT_EQ(gone.order, (std::vector<int>{2, 1})) << "the latest made goes first";
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(thread_cache(first).payload[0], 1) << "not made anew after the release";
    release_thread_caches();
}

TEST(ThreadCache, AWorkersObjectsGoOnThatThreadBeforeItEnds) {
    gone = {};
    std::thread::id worker_id;
    bool gone_before_end = false;
    std::thread worker([&] {
        worker_id = std::this_thread::get_id();
        {
            const ThreadCachesScope scope;
            thread_cache(first);
            thread_cache(user);
        }
        // Still on the worker: nothing is left for the thread's end to destroy.
        gone_before_end = first == nullptr && made_while_releasing == nullptr && user == nullptr;
    });
    worker.join();
    EXPECT_TRUE(gone_before_end);
    // The one made while releasing goes in a second round, after the rest.
    EXPECT_EQ(gone.order, (std::vector<int>{1, 3}));
    for (const std::thread::id& id : gone.threads)
        EXPECT_EQ(id, worker_id);
}
