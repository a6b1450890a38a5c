// What else a cache file's name can hold on POSIX systems: each is a miss, at once.
#include "core/os/regular_file.h"
#include "scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using pindrel::platform::read_regular_file;
using pindrel::testing::ScratchDir;
using pindrel::testing::write_bytes;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(RegularFilePosix, FifosLinksAndSocketsAreMissesAtOnce) {
    ScratchDir dir;
    write_bytes(dir / "real.bin", "cached");
    ASSERT_EQ(::mkfifo((dir / "fifo.bin").c_str(), 0600), 0);
    fs::create_symlink(dir / "real.bin", dir / "link.bin");
    fs::create_symlink(dir / "fifo.bin", dir / "link-to-fifo.bin");
    // Binding a Unix socket leaves an entry of socket type in the folder. The path must be shorter
    // than sun_path, so that the zeroed addr still ends it with a zero byte.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sock_path = (dir / "sock.bin").string();
    ASSERT_LT(sock_path.size(), sizeof addr.sun_path);
    sock_path.copy(addr.sun_path, sock_path.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);

    for (const char* name : {"fifo.bin", "link.bin", "link-to-fifo.bin", "sock.bin", "/dev/zero"}) {
        const fs::path path = name[0] == '/' ? fs::path(name) : dir / name;
        // Opening a FIFO for reading can wait forever for a writer, so the read runs on its own
        // thread and gets one second to report a miss.
        auto read =
            std::async(std::launch::async, [&] { return read_regular_file(path, 1 << 20); });
        if (read.wait_for(1s) != std::future_status::ready) {
            // A writer frees the blocked open, so the test fails instead of hanging.
            ::close(::open((dir / "fifo.bin").c_str(), O_WRONLY | O_NONBLOCK));
            ADD_FAILURE() << name << " blocked";
        }
        // By now the read must be finished or freed: get() waits without a limit, and so does the
        // destructor of a future from std::async.
        EXPECT_EQ(read.get(), std::nullopt) << name;
    }
    ::close(sock);
    // The target of link.bin is readable, so its miss above came from the link itself.
    EXPECT_EQ(read_regular_file(dir / "real.bin", 100), "cached");
}
