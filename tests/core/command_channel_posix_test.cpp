/*
 * Runs the command channel over real Unix sockets: where the socket file is placed and with which
 * permissions, what happens to a file already at the address, and how a silent sender is handled.
 * A listener answers only while take_pending is called, so a test either leaves it out to provoke
 * a timeout or calls it in a loop while another thread sends. The address helper declared in the
 * shared header is defined here as well.
 */
#include "command_channel.h"
#include "core/os/command_channel.h"
#include "scoped_env_posix.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace pindrel::platform;
using namespace std::chrono_literals;
using pindrel::testing::ScopedEnv;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;

namespace pindrel::testing {

// The process id keeps test runs side by side apart. Within one process the same tag gives the
// same address again.
std::string scratch_channel_address(const std::string& tag) {
    // Removed with everything in it when the tests end.
    struct Folders {
        std::vector<fs::path> made;
        // Runs at program exit, being the destructor of a static. The error_code overload keeps a
        // failed removal from throwing, which in a destructor would end the program.
        ~Folders() {
            std::error_code ec;
            for (const fs::path& f : made)
                fs::remove_all(f, ec);
        }
    };
    static Folders folders;
    const fs::path folder =
        fs::temp_directory_path() / ("pindrel-channel-" + tag + "-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    folders.made.push_back(folder);
    return (folder / "commands").string();
}

} // namespace pindrel::testing

namespace {

CommandChannel::Deliver answer_done() {
    return [](const std::string&) { return CommandChannel::Answer::Done; };
}

// lstat looks at the path itself and does not follow a symbolic link. The mask drops the file type
// and keeps the permission bits; a path that cannot be read gives 0.
mode_t mode_of(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A socket file at `path` that nobody listens at, as a program that was killed leaves it.
void leave_dead_socket(const fs::path& path) {
    // bind creates the socket file and close does not remove it. As listen is never called, a
    // later connect is refused.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The structure is zeroed and one byte is left over, so the path stays terminated. A longer
    // path would be cut, so this needs a short one.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);
}

} // namespace

TEST(CommandChannelPosix, TheSocketLivesInTheRuntimeFolderElseTheStateFolderForTheUserAlone) {
    ScratchDir dir;
    const ScopedEnv home("HOME", (dir / "home").c_str());
    const ScopedEnv state("XDG_STATE_HOME", (dir / "state").c_str());
    struct Case {
        const char* runtime;
        fs::path expected;
    };
    // Deeper than a socket's address may reach.
    const fs::path run = dir / std::string(100, 'r');
    const Case cases[] = {
        {run.c_str(), run / "pindrel" / "commands"},
        {nullptr, dir / "state" / "pindrel" / "commands"},
        {"relative/run", dir / "state" / "pindrel" / "commands"},
    };
    // Makes sure the first case really is too long for sun_path; the channel has to open and be
    // reachable there all the same.
    ASSERT_GT(cases[0].expected.string().size(), sizeof(sockaddr_un::sun_path));
    for (const Case& c : cases) {
        const ScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime);
        const auto address = command_channel_address();
        ASSERT_TRUE(address) << c.expected;
        EXPECT_EQ(*address, c.expected.string());
        // Checked before open, so it is command_channel_address that has to create the folder with
        // this mode.
        EXPECT_EQ(mode_of(c.expected.parent_path()), 0700u);
        // Closed at the end of each round, which matters because the second and third cases share
        // one address.
        const auto channel = CommandChannel::open(*address, answer_done());
        ASSERT_NE(channel, nullptr) << *address << " " << std::strerror(errno);
        EXPECT_EQ(mode_of(c.expected), 0600u);
        EXPECT_EQ(send_command(*address, "x", 100ms), SendResult::TimedOut); // not pumped
    }
}

TEST(CommandChannelPosix, ADeadProgramsSocketIsReplacedAndOtherFilesAreLeftAlone) {
    ScratchDir dir;
    const fs::path address = dir / "commands";
    leave_dead_socket(address);
    ASSERT_TRUE(fs::is_socket(address));
    // A socket file without a listener is reported as such, and not as a timeout.
    EXPECT_EQ(send_command(address, "quit", 1s), SendResult::NoListener);
    {
        const auto channel = CommandChannel::open(address, answer_done());
        ASSERT_NE(channel, nullptr);
    }
    EXPECT_FALSE(fs::exists(address)); // gone with its listener

    write_bytes(address, "not a socket");
    EXPECT_EQ(CommandChannel::open(address, answer_done()), nullptr);
    EXPECT_EQ(pindrel::testing::read_bytes(address), "not a socket");
}

TEST(CommandChannelPosix, ASenderThatSaysNothingHoldsTheListenerOnlyBriefly) {
    ScratchDir dir;
    const fs::path address = dir / "commands";
    // Declared before the channel, whose callback refers to it, so it outlives the channel.
    std::vector<std::string> taken;
    const auto channel = CommandChannel::open(address, [&](const std::string& command) {
        taken.push_back(command);
        return CommandChannel::Answer::Done;
    });
    ASSERT_NE(channel, nullptr);
    // Connects and then sends nothing. The connection is already waiting when take_pending is
    // called, so that call has to give up on it by itself.
    const int silent = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, address.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::connect(silent, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    const auto start = std::chrono::steady_clock::now();
    channel->take_pending();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_TRUE(taken.empty());
    ::close(silent);

    // send_command waits for its answer, so it runs on another thread while this one keeps taking
    // commands. Its own limit of 10 seconds also ends the loop if no answer comes. The silent
    // connection before it must not have spoiled the listener.
    auto done = std::async(std::launch::async, [&] { return send_command(address, "quit", 10s); });
    while (done.wait_for(5ms) != std::future_status::ready)
        channel->take_pending();
    EXPECT_EQ(done.get(), SendResult::Answered);
    EXPECT_EQ(taken, std::vector<std::string>{"quit"});
}
