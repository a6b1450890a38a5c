#pragma once
// A cheap mark of the installed fonts: text drawn with the fonts of one mark looks the same
// as long as the mark is unchanged.
#include <string>

namespace pindrel::platform {

// The folders and settings files the system's font configuration reads, each with its
// modification time (a folder's changes when a font is added to or removed from it).
// Reads no font.
std::string font_stamp();

} // namespace pindrel::platform
