// The entry point. The one argument read is --quit; any other is ignored.
#include "core/os/app_identity.h"
#include "core/os/cache_folder.h"
#include "core/os/command_channel.h"
#include "core/os/display_platform.h"
#include "core/os/foreground_handoff.h"
#include "core/os/heap_release.h"
#include "core/os/session_bus.h"
#include "core/os/single_instance.h"
#include "core/store/paths.h"
#include "render/draw/raster.h"
#include "ui/app/app.h"
#include "ui/os/command_listener.h"

#include "core/os/termination_signals.h"

#include <QApplication>
#include <QEventLoop>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The end of the session reaches the program in several ways; each saves what quitting
// saves, so the last typing before the end (its save still pending) is kept.
class SessionEnd {
public:
    SessionEnd(QApplication& qapp, pindrel::App& app) : _app(app) {
        // A session manager asks first (the end of a Windows session arrives this way, as
        // does a checkpoint of an X session); the end may still be cancelled, so the
        // program saves and runs on. Qt quits afterwards if the session does end.
        QObject::connect(&qapp, &QGuiApplication::commitDataRequest, &app,
                         [this](QSessionManager&) { save_everything(); });
        QObject::connect(&qapp, &QCoreApplication::aboutToQuit, &app, [this] { _app.quit_app(); });
        if (const int fd = pindrel::platform::watch_termination_signals(); fd >= 0) {
            _signals = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            QObject::connect(_signals.get(), &QSocketNotifier::activated, &app, [this, fd] {
                pindrel::platform::take_termination_signals(fd);
                // Keys the display delivered before the signal are the user's last typing:
                // let them reach the notes before everything is saved.
                QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
                if (!_app.ended())
                    _app.quit_app();
            });
        }
        // Qt ends the process with exit() when the display goes away with the
        // session; the saves still run, from the exit handlers.
        _live = this;
        static const bool at_exit = std::atexit(&SessionEnd::save_at_exit) == 0;
        (void)at_exit;
    }
    ~SessionEnd() { _live = nullptr; }
    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

private:
    static void save_at_exit() {
        if (_live && !_live->_app.ended()) {
            _live->save_everything();
            _live->_app.rescue_unsaved();
        }
    }
    void save_everything() { _app.save_everything(); }

    static inline SessionEnd* _live = nullptr;
    pindrel::App& _app;
    std::unique_ptr<QSocketNotifier> _signals;
};

// Once nothing has been painted for a moment, the memory the renders freed goes back to
// the system: a burst of renders (hovering over the buttons) keeps its buffers and its
// speed, a resting program keeps only what it uses.
class HeapTrim : public QObject {
public:
    explicit HeapTrim(QApplication& qapp) {
        _idle.setSingleShot(true);
        _idle.setInterval(IDLE_MS);
        QObject::connect(&_idle, &QTimer::timeout, this, [] {
            pindrel::release_raster_scratch();
            pindrel::platform::release_freed_memory();
        });
        qapp.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest)
            _idle.start();
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr int IDLE_MS = 120;
    QTimer _idle;
};

bool has_argument(int argc, char** argv, const char* wanted) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr && std::strcmp(argv[i], wanted) == 0)
            return true;
    return false;
}

// `pindrel --quit`: asks the running program to save everything and end, as its menu's
// quit does, and waits until it has ended (the installer runs this before it replaces
// the program). 0 once no program runs.
int quit_running_program() {
    using pindrel::platform::SendResult;
    const auto address = pindrel::platform::command_channel_address();
    if (!address)
        return 0; // no place for a channel: no program can be listening
    constexpr std::chrono::seconds WAIT(30);
    switch (pindrel::platform::send_command(*address, "quit", WAIT,
                                            pindrel::platform::Await::ListenerEnd)) {
    case SendResult::Answered:
    case SendResult::NoListener:
        return 0;
    case SendResult::TimedOut:
        std::fputs("pindrel: the running program did not end in time\n", stderr);
        return 1;
    case SendResult::Failed:
        break;
    }
    std::fputs("pindrel: the running program could not be asked to quit\n", stderr);
    return 1;
}

// A second start: the running program shows its notes list, so that starting the program
// again is a way to find a note. A program too old to know the command, or not listening
// yet, leaves it at that.
void show_list_of_running_program() {
    const auto address = pindrel::platform::command_channel_address();
    if (!address)
        return;
    pindrel::platform::hand_over_foreground();
    pindrel::platform::send_command(*address, pindrel::SHOW_LIST_COMMAND, std::chrono::seconds(2));
}

} // namespace

// The exit code of a start that found no single-instance lock anywhere.
constexpr int EXIT_NO_LOCK = 3;

int main(int argc, char** argv) {
    if (has_argument(argc, argv, "--quit"))
        return quit_running_program();
    pindrel::platform::use_one_heap();
    const auto data_dir = pindrel::app_data_dir();
    if (!data_dir) {
        // Without its data folder the program can neither read nor keep a note.
        std::fputs("pindrel: the data folder cannot be created\n", stderr);
        return 1;
    }
    using pindrel::platform::InstanceLock;
    switch (pindrel::platform::acquire_single_instance(*data_dir)) {
    case InstanceLock::held:
        break;
    case InstanceLock::other_instance:
        std::fputs("pindrel: already running for this data folder\n", stderr);
        show_list_of_running_program();
        return 0;
    case InstanceLock::unavailable:
        // Two instances would overwrite each other's typing: better none beside the first.
        std::fputs("pindrel: no single-instance lock can be had; not starting\n", stderr);
        return EXIT_NO_LOCK;
    }
    pindrel::platform::make_dpi_aware();
    pindrel::platform::claim_app_identity(); // without it the program runs all the same
    pindrel::platform::forgo_failing_bus_launch();

    // Only the program's name (and the display system) reaches Qt: no argument
    // changes what it does.
    static char fallback_name[] = "pindrel";
    // In a Wayland session with XWayland Qt would pick Wayland, where the
    // compositor places windows and stacks them as it likes.
    static char platform_option[] = "-platform";
    static char x11[] = "xcb";
    const bool through_x11 = pindrel::platform::prefer_x11_display();
    int qt_argc = through_x11 ? 3 : 1;
    char* qt_argv[] = {argv && argv[0] ? argv[0] : fallback_name,
                       through_x11 ? platform_option : nullptr, x11, nullptr};
    QApplication qapp(qt_argc, qt_argv);

    pindrel::AppOptions options;
    options.data_dir = *data_dir;
    options.cards_folder = pindrel::platform::cache_folder();
    options.rescue_folders = pindrel::rescue_folders();
    pindrel::App app(std::move(options));
    const SessionEnd session_end(qapp, app);
    const HeapTrim heap_trim(qapp);
    // Other processes' requests (`pindrel --quit`). Without a channel the program runs
    // all the same; only those requests go unheard.
    std::unique_ptr<pindrel::CommandListener> commands;
    if (const auto address = pindrel::platform::command_channel_address()) {
        commands = std::make_unique<pindrel::CommandListener>(*address);
        commands->on_show_list([&app] { app.show_notes_list(); });
        commands->on_quit([&app] {
            // As at a termination signal: keys the display delivered first are the user's
            // last typing.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            app.quit_app();
        });
    }
    return app.run();
}
