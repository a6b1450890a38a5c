#include "core/os/single_instance.h"
#include "core/os/single_instance_win.h"
#include "win_child.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

using namespace pindrel::platform;
using namespace pindrel::test;

namespace {

std::wstring unique_mutex_name(const wchar_t* tag) {
    return std::wstring(L"Local\\PindrelTest_") + tag + L"_" +
           std::to_wstring(GetCurrentProcessId());
}

} // namespace

TEST(SingleInstanceWin, ASecondProcessSeesTheRunningOne) {
    const std::wstring name = unique_mutex_name(L"second");
    // Nobody holds it yet, so a child may run; afterwards this process holds it.
    EXPECT_EQ(run_child(self_path(), L"mutex", name), CHILD_ACQUIRED);
    ASSERT_EQ(acquire_named_mutex(name.c_str()), InstanceLock::held);
    EXPECT_EQ(run_child(self_path(), L"mutex", name), CHILD_REFUSED);
    EXPECT_EQ(run_child(self_path(), L"mutex", name), CHILD_REFUSED);
}

TEST(SingleInstanceWin, TheProgramsOwnMutexGuardsTheLogonSession) {
    ASSERT_EQ(acquire_single_instance({}), InstanceLock::held);
    EXPECT_EQ(run_child(self_path(), L"instance", L""), CHILD_REFUSED);
    // The mutex carries the program's name in the session namespace.
    HANDLE seen = OpenMutexW(SYNCHRONIZE, FALSE, L"Local\\Pindrel_SingleInstance_Mutex");
    EXPECT_NE(seen, nullptr);
    if (seen != nullptr) {
        CloseHandle(seen);
    }
}

TEST(SingleInstanceWin, AMutexThatCannotBeMadeIsNoGuard) {
    // No such object namespace: the call fails outright.
    const wchar_t* bad = L"NoSuchNamespace\\Pindrel_SingleInstance_Mutex";
    HANDLE probe = CreateMutexW(nullptr, FALSE, bad);
    ASSERT_EQ(probe, nullptr) << "the call was expected to fail";
    EXPECT_EQ(acquire_named_mutex(bad), InstanceLock::unavailable);
    EXPECT_EQ(acquire_named_mutex(bad), InstanceLock::unavailable);
}

// Wine makes every process per-monitor aware from the start, so the awareness itself
// cannot show the call; the run-time load of shcore can. A fresh child, because windows
// made by other tests load shcore too.
TEST(DpiAwarenessWin, AsksShcoreForPerMonitorAwareness) {
    EXPECT_EQ(run_child(self_path(), L"dpi", L""), CHILD_DONE);
}
