/*
 * Supplies the scratch pipe names that channel tests use on Windows, and checks the form of the
 * program's own pipe name and that a command sent to it is answered.
 */
#include "command_channel.h"
#include "core/os/command_channel.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>

using namespace pindrel::platform;

namespace pindrel::testing {

std::string scratch_channel_address(const std::string& tag) {
    static std::atomic<int> count{0};
    // The process id keeps test programs running side by side apart, and the counter keeps calls
    // within one program apart, even with the same tag.
    return "\\\\.\\pipe\\PindrelTest-" + tag + "-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++count);
}

} // namespace pindrel::testing

TEST(CommandChannelWin, TheProgramsPipeIsNamedForTheUserAndTheLogonSession) {
    const auto address = command_channel_address();
    ASSERT_TRUE(address.has_value());
    DWORD session = 0;
    ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
    EXPECT_EQ(address->rfind("\\\\.\\pipe\\Pindrel-S-1-", 0), 0u) << *address;
    // For session 1 this compares the last two characters with "-1".
    EXPECT_EQ(address->substr(address->size() - std::to_string(session).size() - 1),
              "-" + std::to_string(session))
        << *address;
    // The program's own pipe takes commands like any other.
    const auto channel = CommandChannel::open(
        *address, [](const std::string&) { return CommandChannel::Answer::Done; });
    ASSERT_NE(channel, nullptr);
    // Nothing here calls take_pending, so delivery has to work without the caller's help.
    EXPECT_EQ(send_command(*address, "quit", std::chrono::seconds(10)), SendResult::Answered);
}
