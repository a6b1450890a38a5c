#pragma once
// The running program's end of its command channel (core/os/command_channel.h): commands
// from other processes reach the Qt event loop, and the known ones run there.
#include "core/os/command_channel.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace pindrel {

// What a second start of the program sends to the one running.
inline constexpr const char* SHOW_LIST_COMMAND = "show-list";

class CommandListener : public QObject {
public:
    // Listens at `address`; listening() tells whether it could.
    CommandListener(const std::string& address, QObject* parent = nullptr);
    ~CommandListener() override;

    bool listening() const { return _channel != nullptr; }
    // "quit": `action` ends the program; the sender waits for the end.
    void on_quit(std::function<void()> action) { _quit = std::move(action); }
    // "show-list" (a second start of the program): `action` shows the notes list; the
    // sender's connection closes at once.
    void on_show_list(std::function<void()> action) { _show_list = std::move(action); }

private:
    platform::CommandChannel::Answer deliver(const std::string& command);

    std::function<void()> _quit;
    std::function<void()> _show_list;
    std::unique_ptr<platform::CommandChannel> _channel;
    std::unique_ptr<QSocketNotifier> _notifier;
};

} // namespace pindrel
