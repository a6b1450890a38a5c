#pragma once
// The XDG autostart entry, split out so tests can aim it at a folder of their own.
#include <filesystem>
#include <string>
#include <string_view>

namespace pindrel::platform {

inline constexpr const char* AUTOSTART_FILE = "pindrel.desktop";

// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart when that is unset or relative.
// Empty when neither variable gives a folder.
std::filesystem::path xdg_autostart_dir();

// `exe` as one argument of an Exec line, encoded as it is written in the file.
std::string desktop_exec_value(std::string_view exe);

// The whole desktop entry that starts `exe`.
std::string desktop_entry_text(std::string_view exe);

// Writes (enabled) or removes "pindrel.desktop" in `dir`; creates `dir` when it is
// missing. False when the entry could not be written or removed; removing succeeds
// when there is no folder (`dir` empty, missing, or a file) to hold an entry.
bool register_autostart_in(const std::filesystem::path& dir, bool enabled, std::string_view exe);

} // namespace pindrel::platform
