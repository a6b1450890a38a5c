// Whether the program names no session bus, so that Qt forks no launcher that
// cannot run: only with no bus named, no user bus and no launcher anywhere.
#include "core/os/session_bus.h"
#include "scoped_env_posix.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;
using pindrel::testing::ScopedEnv;
using pindrel::testing::ScratchDir;

namespace {

// A listening socket's file at `path`, as a bus daemon leaves it.
class SocketFile {
public:
    // A failed socket() leaves `_fd` negative and the object unbound; nothing throws, so the test
    // has to ask bound() before it relies on the file.
    explicit SocketFile(const fs::path& path) : _fd(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string p = path.string();
        // `addr` starts zeroed and the copy stops one byte short of `sun_path`, so the path always
        // ends in a NUL.
        p.copy(addr.sun_path, sizeof addr.sun_path - 1);
        // bind() is what creates the socket's file; no listen() is needed for the file to be there
        // with the socket type.
        _bound = _fd >= 0 && ::bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    // Closing the descriptor does not unlink the file, which stays in its folder.
    ~SocketFile() {
        if (_fd >= 0)
            ::close(_fd);
    }
    // A copy would close the same descriptor a second time.
    SocketFile(const SocketFile&) = delete;
    SocketFile& operator=(const SocketFile&) = delete;
    bool bound() const { return _bound; }

private:
    int _fd;
    bool _bound = false;
};

// The mode is set after the write, so it is exactly `perms` whatever the umask left.
void write_file(const fs::path& path, fs::perms perms) {
    pindrel::testing::write_bytes(path, "#!/bin/sh\n");
    fs::permissions(path, perms);
}

// `bus_plain_file` puts an ordinary file at the same name, so that mere existence cannot pass for
// a bus.
enum class Runtime { none, bus_socket, bus_plain_file };
enum class Launcher { none, on_path, on_path_not_executable, in_working_folder };

struct Case {
    const char* what;
    const char* address; // the environment's, or nullptr
    Runtime runtime;
    Launcher launcher;
    const char* expected; // the address afterwards, or nullptr for none
};

// Runs the rest of a scope in `dir`.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const fs::path& dir) : _old(fs::current_path()) {
        fs::current_path(dir);
    }
    // The `error_code` overload keeps the destructor from throwing when the old folder is gone.
    ~ScopedWorkingFolder() {
        std::error_code ec;
        fs::current_path(_old, ec);
    }
    ScopedWorkingFolder(const ScopedWorkingFolder&) = delete;
    ScopedWorkingFolder& operator=(const ScopedWorkingFolder&) = delete;

private:
    fs::path _old;
};

class ForgoBusLaunch : public ::testing::TestWithParam<Case> {};

TEST_P(ForgoBusLaunch, NamesNoBusOnlyWhereALaunchMustFail) {
    const Case& c = GetParam();
    // The launcher's fixed path is looked at whatever PATH says, and replacing PATH cannot hide
    // it. Where it is installed, the cases that expect "disabled:" cannot hold; the others still
    // run.
    if (::access("/usr/bin/dbus-launch", X_OK) == 0 && c.expected != nullptr &&
        std::string_view(c.expected) == "disabled:")
        GTEST_SKIP() << "this machine has the launcher installed";
    ScratchDir dir;
    const fs::path runtime = dir / "runtime", bin = dir / "bin", work = dir / "work";
    // All three folders exist in each case, so `Runtime::none` means a runtime folder without a
    // bus, not a missing folder.
    for (const fs::path& folder : {runtime, bin, work})
        fs::create_directories(folder);
    // Declared outside the branch so that the descriptor stays open until the test ends, past the
    // call under test.
    std::optional<SocketFile> socket;
    if (c.runtime == Runtime::bus_socket) {
        socket.emplace(runtime / "bus");
        ASSERT_TRUE(socket->bound());
    } else if (c.runtime == Runtime::bus_plain_file) {
        write_file(runtime / "bus", fs::perms::owner_read | fs::perms::owner_write);
    }
    if (c.launcher == Launcher::on_path)
        write_file(bin / "dbus-launch", fs::perms::owner_all);
    else if (c.launcher == Launcher::on_path_not_executable)
        write_file(bin / "dbus-launch", fs::perms::owner_read | fs::perms::owner_write);
    else if (c.launcher == Launcher::in_working_folder)
        write_file(work / "dbus-launch", fs::perms::owner_all);
    // Declared after `dir`, hence destroyed before it: the process has left `work` by the time the
    // scratch folder's destructor runs.
    const ScopedWorkingFolder in_work(work);
    // An empty entry (the working folder) and a folder that does not exist come before the
    // one that counts.
    const std::string path = "::" + (dir / "missing").string() + ":" + bin.string();

    // The call takes no arguments, so the environment, the working folder and the files must all
    // be in place before it.
    const ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address);
    const ScopedEnv runtime_dir("XDG_RUNTIME_DIR", runtime.c_str());
    const ScopedEnv search_path("PATH", path.c_str());
    pindrel::platform::forgo_failing_bus_launch();

    // Unset and empty are different results: EXPECT_STREQ does not take a null pointer for "", so
    // the case with an empty name also proves that the variable is still set.
    const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (c.expected == nullptr)
        EXPECT_EQ(now, nullptr) << c.what;
    else
        EXPECT_STREQ(now, c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForgoBusLaunch,
    ::testing::Values(
        Case{"a bus named", "unix:path=/run/user/1/bus", Runtime::none, Launcher::none,
             "unix:path=/run/user/1/bus"},
        Case{"an empty name", "", Runtime::none, Launcher::none, ""},
        Case{"the login session's user bus", nullptr, Runtime::bus_socket, Launcher::none, nullptr},
        Case{"a launcher on the search path", nullptr, Runtime::none, Launcher::on_path, nullptr},
        Case{"a launcher in the working folder, an empty entry of the search path", nullptr,
             Runtime::none, Launcher::in_working_folder, nullptr},
        Case{"nothing at all", nullptr, Runtime::none, Launcher::none, "disabled:"},
        Case{"a plain file where the user bus would be", nullptr, Runtime::bus_plain_file,
             Launcher::none, "disabled:"},
        Case{"a launcher that cannot run", nullptr, Runtime::none, Launcher::on_path_not_executable,
             "disabled:"}));

} // namespace
