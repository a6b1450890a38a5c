#include "core/os/file_stamp.h"

#include <sys/stat.h>
#include <time.h>

namespace pindrel::platform {

namespace {

std::int64_t ns_of(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

FileStamp stamp_file(const std::filesystem::path& path) {
    struct stat st {};
    FileStamp stamp;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return stamp;
    }
    stamp.exists = true;
    stamp.volume = static_cast<std::uint64_t>(st.st_dev);
    stamp.file = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modified = ns_of(st.st_mtim);
    stamp.changed = ns_of(st.st_ctim);
    return stamp;
}

std::int64_t stamp_clock() {
    timespec now{};
    // Linux stamps files from the clock of the last tick, not the exact time.
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return ns_of(now);
}

} // namespace pindrel::platform
