#pragma once
// A cheap mark of the installed fonts: text drawn with the fonts of one mark looks the same
// as long as the mark is unchanged.
#include <string>
#include <string_view>

namespace pindrel::platform {

// The folders and settings files fontconfig reads, each with its
// modification time (a folder's changes when a font is added to or removed from it).
// Reads no font.
std::string font_stamp();

// Whether a mark made before still holds: every folder and file in it looked at again,
// none read. Cheaper than a new mark, as a font added below a folder changes that
// folder's time; false for a damaged or empty mark.
bool font_stamp_holds(std::string_view stamp);

} // namespace pindrel::platform
