/*
 * Runs a real command channel and its sender against each other inside one process. A Listener
 * opens the channel and records what its handler receives, while each send to it runs on a thread
 * of its own, because a send blocks until it is answered or times out. The test thread meanwhile
 * calls take_pending, without which a POSIX channel would deliver nothing. The two tests cover
 * commands answered at once and commands answered only when the channel is destroyed.
 */
#include "command_channel.h"
#include "core/os/command_channel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace pindrel::platform;
using namespace std::chrono_literals;
using pindrel::testing::scratch_channel_address;

namespace {

// A listener whose commands are kept, and a pump that delivers them where the system
// wants it done by the caller (POSIX).
class Listener {
public:
    Listener(const std::string& address, CommandChannel::Answer answer)
        : channel(CommandChannel::open(address, [this, answer](const std::string& command) {
              const std::lock_guard lock(_mutex);
              _taken.push_back(command);
              return answer;
          })) {}

    // Hands out a copy made under the lock, so the caller can compare it while the handler appends
    // from another thread.
    std::vector<std::string> taken() {
        const std::lock_guard lock(_mutex);
        return _taken;
    }
    // Delivers until `done` is ready; its result.
    SendResult pump(std::future<SendResult>& done) {
        // Each turn gives the sender up to 5 ms, then delivers whatever has arrived. The final
        // get() empties the future, so a future can be pumped only once.
        while (done.wait_for(5ms) != std::future_status::ready)
            channel->take_pending();
        return done.get();
    }

    std::unique_ptr<CommandChannel> channel;

private:
    std::mutex _mutex;
    std::vector<std::string> _taken;
};

std::future<SendResult> send_async(const std::string& address, std::string command,
                                   std::chrono::milliseconds timeout) {
    // Captures by value, because the lambda runs on after this function's parameters are gone.
    return std::async(std::launch::async, [=] { return send_command(address, command, timeout); });
}

} // namespace

TEST(CommandChannel, CommandsArriveWholeAndTheSenderIsAnswered) {
    const std::string address = scratch_channel_address("arrive");
    EXPECT_EQ(send_command(address, "quit", 2s), SendResult::NoListener);

    Listener listener(address, CommandChannel::Answer::Done);
    ASSERT_NE(listener.channel, nullptr);
    for (const char* command : {"quit", "show-all", "new 春眠 note", ""}) {
        auto done = send_async(address, command, 10s);
        EXPECT_EQ(listener.pump(done), SendResult::Answered) << command;
    }
    // Senders one after another, each answered before the next.
    const std::vector<std::string> expected = {"quit", "show-all", "new 春眠 note", ""};
    EXPECT_EQ(listener.taken(), expected);

    // A second listener at the same address would steal the first one's commands.
    EXPECT_EQ(CommandChannel::open(address,
                                   [](const std::string&) { return CommandChannel::Answer::Done; }),
              nullptr);
    // Destroying the channel frees the address, so the next send finds no listener instead of
    // waiting out its 2 s.
    listener.channel.reset();
    EXPECT_EQ(send_command(address, "quit", 2s), SendResult::NoListener);
}

TEST(CommandChannel, ACommandThatEndsTheProgramIsAnsweredByTheEnd) {
    const std::string address = scratch_channel_address("end");
    Listener listener(address, CommandChannel::Answer::AtProgramEnd);
    ASSERT_NE(listener.channel, nullptr);

    auto waiting = send_async(address, "quit", 300ms);
    EXPECT_EQ(listener.pump(waiting), SendResult::TimedOut) << "answered while still running";

    auto ended = send_async(address, "quit", 20s);
    // The timed-out "quit" is already in the list, so a size of 2 means the second one has reached
    // the handler.
    while (listener.taken().size() < 2) {
        listener.channel->take_pending();
        std::this_thread::sleep_for(5ms);
    }
    // The command has been handled and is still unanswered, so the answer below can only come from
    // the reset.
    EXPECT_EQ(ended.wait_for(200ms), std::future_status::timeout);
    listener.channel.reset(); // as at the end of the process
    EXPECT_EQ(ended.get(), SendResult::Answered);
    EXPECT_EQ(listener.taken(), (std::vector<std::string>{"quit", "quit"}));
}
