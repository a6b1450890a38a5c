#include "core/store/set_aside.h"

#include "core/os/durable_file.h"
#include "core/os/folder_sync.h"
#include "core/store/stored_text.h"

#include <string>
#include <utility>
#include <vector>

namespace pindrel {

namespace {

// The copies made since the user was last told of them.
std::vector<SetAsideCopy>& journal() {
    static std::vector<SetAsideCopy> copies;
    return copies;
}

} // namespace

// std::localtime shares one buffer per process (or thread); the stored files are only
// touched from the event-loop thread.
std::string local_stamp(std::time_t when) {
    const std::tm* local = std::localtime(&when);
    if (!local) {
        local = std::gmtime(&when);
    }
    char buf[32] = "00000000-000000";
    if (local) {
        std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", local);
    }
    return buf;
}

std::optional<std::filesystem::path> set_aside(const std::filesystem::path& file,
                                               std::string_view kind, std::time_t when) {
    const std::optional<std::string> bytes = read_stored_bytes(file);
    if (!bytes) {
        return std::nullopt;
    }
    const std::u8string stem = file.stem().u8string();
    const std::string stamp = local_stamp(when);
    std::u8string name = stem + u8"." + std::u8string(kind.begin(), kind.end()) + u8"-" +
                         std::u8string(stamp.begin(), stamp.end());
    const size_t plain = name.size();
    // Two files set aside in one second get numbered names; a bound keeps a folder full of
    // such names from looping for ever.
    constexpr int MAX_TRIES = 1000;
    for (int n = 1; n <= MAX_TRIES; ++n) {
        name.resize(plain);
        if (n > 1) {
            const std::string number = std::to_string(n);
            name += u8'-';
            name.append(number.begin(), number.end());
        }
        name += file.extension().u8string();
        const std::filesystem::path copy = file.parent_path() / name;
        switch (platform::write_new_file(copy, *bytes, true)) {
        case platform::NewFile::written:
            platform::sync_folder(file.parent_path());
            // Bounded, for a process nobody drains it in (a fuzzer): the newest are told.
            if (constexpr std::size_t KEPT = 64; journal().size() >= KEPT)
                journal().erase(journal().begin());
            journal().push_back({file, copy, std::string(kind)});
            return copy;
        case platform::NewFile::exists:
            continue;
        case platform::NewFile::failed:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::vector<SetAsideCopy> take_set_aside_copies() {
    return std::exchange(journal(), {});
}

bool set_aside_if_present(const std::filesystem::path& file, std::string_view kind) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    if (ec)
        return false;
    return !exists || set_aside(file, kind).has_value();
}

} // namespace pindrel
