#pragma once
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace pindrel {

// The data folder, created with its parents, the folder itself for its user alone; empty
// when it cannot be created. "Pindrel" inside APPDATA when that is set (always on
// Windows); else inside the system's data home ($XDG_DATA_HOME on Linux), where a
// "Pindrel" folder of the home folder, the place of earlier versions, is first moved
// (settle_data_folder); else inside the home folder.
std::optional<std::filesystem::path> app_data_dir();

// Where the notes are to live: `target` after moving `old` there in one rename, when
// `old` is a folder and `target` is missing or an empty folder. `old` itself, untouched,
// when it cannot be moved that way (`target` holds files, another file system, no
// rights, an earlier version still running in it): a copy could be cut short, and the
// notes must not be split between two places.
std::filesystem::path settle_data_folder(const std::filesystem::path& old,
                                         const std::filesystem::path& target);

// Where the notes go when the program ends and the data folder cannot take them, best
// first: "rescued" in this computer's own folder (see data_home.h: state_folder), then
// "pindrel-rescued" in the temporary folder. Not created here.
std::vector<std::filesystem::path> rescue_folders();

// A shipped file in the resource folder beside the executable.
std::filesystem::path resource_path(std::string_view name);

} // namespace pindrel
