#include "ui/os/command_listener.h"

#include <QMetaObject>
#include <QSocketNotifier>

namespace pindrel {

CommandListener::CommandListener(const std::string& address, QObject* parent) : QObject(parent) {
    _channel = platform::CommandChannel::open(
        address, [this](const std::string& command) { return deliver(command); });
    if (_channel && _channel->watch_fd() >= 0) {
        _notifier = std::make_unique<QSocketNotifier>(_channel->watch_fd(), QSocketNotifier::Read);
        connect(_notifier.get(), &QSocketNotifier::activated, this,
                [this] { _channel->take_pending(); });
    }
}

// The channel goes first: on Windows that ends its thread, which posts to this object.
CommandListener::~CommandListener() {
    _notifier.reset();
    _channel.reset();
}

platform::CommandChannel::Answer CommandListener::deliver(const std::string& command) {
    using Answer = platform::CommandChannel::Answer;
    if (command == SHOW_LIST_COMMAND) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (_show_list)
                    _show_list();
            },
            Qt::QueuedConnection);
        return Answer::Done;
    }
    // Unknown commands (from a newer version, say) are ignored.
    if (command != "quit")
        return Answer::Done;
    // On Windows this runs on the channel's thread: the action runs in the event loop.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (_quit)
                _quit();
        },
        Qt::QueuedConnection);
    return Answer::AtProgramEnd;
}

} // namespace pindrel
