#pragma once
#include <filesystem>
#include <vector>

namespace pindrel::platform {

// What the guard of one instance gave a start.
enum class InstanceLock {
    held,           // this process is the one instance; the guard lasts until it ends
    other_instance, // another process holds it: this start must end
    unavailable,    // no guard could be had anywhere: this start must end too, as it
                    // cannot know that no other instance runs
};

// The guard of one instance per data folder. On Windows the named mutex of the logon
// session; elsewhere an exclusive lock (flock) on a file in this computer's own state,
// tried in the places instance_lock_files gives, so it never depends on writing the data
// folder. The system releases it when the process ends, however it ends.
InstanceLock acquire_single_instance(const std::filesystem::path& data_dir);

// POSIX: where the lock of `data_dir` is tried, in turn: $XDG_RUNTIME_DIR, then the XDG
// state folder, the data folder itself, and a folder of this user's own in the temporary
// folder. Named by a hash of the data folder's full path, so every start for one data
// folder tries the same names. (Empty on Windows.)
std::vector<std::filesystem::path> instance_lock_files(const std::filesystem::path& data_dir);

// POSIX: takes the lock on the first of `files` that can hold one. Whatever is not a
// regular file at a name (a folder, a FIFO, a link) is moved aside first; a name that
// still cannot be a lock file, in a folder that anyone but its user may write, passes to
// the next. other_instance as soon as one is held by another process.
InstanceLock lock_first_of(const std::vector<std::filesystem::path>& files);

// Makes the process DPI-aware before any window exists (Windows only; elsewhere nothing).
void make_dpi_aware();

} // namespace pindrel::platform
