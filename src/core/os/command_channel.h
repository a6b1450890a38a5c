#pragma once
// The running program's channel for commands from other processes of the same user and
// session: `pindrel --quit` (the installer's way to close it before an upgrade) today,
// more commands later. A command is one line of UTF-8 text; the listener answers by
// closing the connection once it has dealt with the command, or, for a command that ends
// the program, by the program's end.
//
// POSIX: a Unix-domain socket in a folder of the user's alone ($XDG_RUNTIME_DIR/pindrel,
// else the state folder), the socket 0600. Windows: a named pipe whose name carries the
// user's SID and the logon session's id, taking only local clients.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pindrel::platform {

// The address of the program's own channel (a socket path or a pipe name); none when
// there is no place for it (no runtime, state or home folder). The folder of a socket is
// made here.
std::optional<std::string> command_channel_address();

class CommandChannel {
public:
    // What becomes of the sender's connection once a command is delivered.
    enum class Answer {
        Done,        // closed at once: the command was dealt with
        AtProgramEnd // held open until the process ends: the sender waits for the end
    };
    // Called with each command, without its line end. On POSIX inside take_pending(), on
    // the thread that calls it; on Windows on the channel's own thread.
    using Deliver = std::function<Answer(const std::string& command)>;

    // Listens at `address`. A socket left behind by a program that is gone is replaced;
    // nullptr when the address is in use by a listener or cannot be made.
    static std::unique_ptr<CommandChannel> open(const std::string& address, Deliver deliver);

    virtual ~CommandChannel() = default;
    CommandChannel(const CommandChannel&) = delete;
    CommandChannel& operator=(const CommandChannel&) = delete;

    // The descriptor that becomes readable when a sender is waiting (POSIX); -1 where
    // commands arrive on a thread of the channel's own (Windows).
    virtual int watch_fd() const = 0;
    // Takes the waiting senders' commands and delivers them (POSIX); nothing elsewhere.
    virtual void take_pending() = 0;

protected:
    CommandChannel() = default;
};

enum class SendResult {
    Answered,   // a listener took the command and answered (or ended)
    NoListener, // nothing listens at the address: no program runs
    TimedOut,   // taken, but not answered within the time
    Failed      // the command could not be sent
};

// What a sender waits for.
enum class Await {
    Answer,     // the listener's answer
    ListenerEnd // also the end of the listener's process, on Windows, where the files of a
                // running program cannot be replaced; elsewhere the answer
};

// Sends one command to the listener at `address` and waits up to `timeout` for `await`.
SendResult send_command(const std::string& address, const std::string& command,
                        std::chrono::milliseconds timeout, Await await = Await::Answer);

} // namespace pindrel::platform
