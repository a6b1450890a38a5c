#pragma once
// What the program has to tell the user about their notes. App::tell is where every such
// event leaves the program; what shows it (a tray notification, a drawn notice) is
// connected there.
#include <cstddef>
#include <filesystem>

namespace pindrel {

enum class NoticeCause {
    // A close could not write the closed list: the note stays open. `file`: the list.
    close_not_kept,
    // The notes file holds more notes than get windows; `count` stay in the file unshown.
    notes_not_shown,
};

struct Notice {
    NoticeCause cause;
    std::filesystem::path file;
    std::size_t count = 0;
};

} // namespace pindrel
