#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace pindrel {

// "Pindrel" inside APPDATA, or inside the home folder when APPDATA is not set; created
// with its parents, the folder itself for its user alone. Empty when it cannot be created.
std::optional<std::filesystem::path> app_data_dir();

// A shipped file in the resource folder beside the executable.
std::filesystem::path resource_path(std::string_view name);

} // namespace pindrel
