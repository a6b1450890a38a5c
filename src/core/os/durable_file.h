#pragma once
// File steps of a save that differ by operating system.
#include <filesystem>
#include <string_view>

namespace pindrel::platform {

// Who may read a file that the program creates. POSIX modes; on Windows every new file
// takes the access list of its folder either way.
enum class FileAccess {
    owner_only,   // 0600: notes and settings, which nobody else is meant to read
    umask_chosen, // 0666 less the umask: entries in the desktop's own folders
};

// Writes `data` as a new file at `path`, and with `flush` forces it to disk before closing
// (fsync / FlushFileBuffers). Whatever sits at the name (a stale file, a link, a second
// name of another file) is removed first, never written through; the file is then created
// exclusively without following links, so a name planted in between makes the write fail.
// False on any failure; a file left part-written (a full disk, a failed flush) is removed
// again, so it never holds the last free space.
bool write_file(const std::filesystem::path& path, std::string_view data, bool flush,
                FileAccess access = FileAccess::owner_only);

// Writes `data` by write_file to "<target>.tmp", then puts that in place of `target` in
// one step, so a reader never finds half a file. The temporary file goes again when any
// step fails; `target` is then as it was.
bool write_file_atomically(const std::filesystem::path& target, std::string_view data, bool flush,
                           FileAccess access = FileAccess::owner_only);

// Replaces `to` by `from` in one atomic step, also when `to` exists.
bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

// Copies `from` to a new file `to` (owner-only, made as write_file makes it), byte for
// byte, also when `to` exists. (The mingw standard library refuses to overwrite: it
// takes every pair of files for the same file.)
bool copy_file_over(const std::filesystem::path& from, const std::filesystem::path& to);

// Gives the file `from` the second name `to` (a hard link; whatever sits at `to` is
// removed first, never followed). Where the file system has no such links, copies it
// instead. False when neither works, or when `from` is not a regular file.
bool link_or_copy(const std::filesystem::path& from, const std::filesystem::path& to);

// Creates `path` as a new file with `data` (private to the user where the system has
// modes), flushed to disk when `flush`. Never opens, replaces or follows anything that
// already has the name: that gives `exists`. A file left part-written by a failure is
// removed again.
enum class NewFile { written, exists, failed };
NewFile write_new_file(const std::filesystem::path& path, std::string_view data, bool flush);

// The file that `path` names: `path` itself unless it is a symbolic link (on Windows any
// reparse point, a junction in the chain included), then the end of the chain, which need
// not exist yet (POSIX; Windows needs the target to exist). Empty when the chain cannot
// be followed: a loop, an unreadable link, a missing target on Windows.
std::filesystem::path followed_link(const std::filesystem::path& path);

} // namespace pindrel::platform
