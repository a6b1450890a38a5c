#pragma once
#include <nlohmann/json.hpp>

namespace pindrel {
// Records and settings are held as the ordered objects they were read from.
using Json = nlohmann::ordered_json;
using NoteRecord = Json;
} // namespace pindrel
