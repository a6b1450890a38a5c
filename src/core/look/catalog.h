#pragma once
// The fixed appearance data: styles with their palettes, fonts, and shared constants.
#include "core/look/colour.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pindrel {

inline constexpr Rgba TRANSPARENT = hex_rgb("#010203"); // colour key of self-drawn windows
inline constexpr int RADIUS = 16;                       // card corner radius, window pixels
inline constexpr int SCALE = 3;                         // image pixels per window pixel

// How a style draws its card: paper, frosted glass over the desktop, ink on rice paper.
enum class Decor { skeuo, glass, ink };

// Its colours are read from the catalog's text once, when the catalog is built.
struct Palette {
    std::string name;
    Rgba bg_top, bg_bottom, fg, dim, accent, accent_fg, line, row, row_done, entry, hover;
};

struct Style {
    std::string name;
    Decor decor;
    std::string font;
    int body_px;
    int header_px;
    int row_px;
    std::vector<std::pair<std::string, Palette>> palettes; // first one is the fall-back

    const Palette* find_palette(std::string_view key) const;
    const std::string& first_palette_key() const { return palettes.front().first; }
};

// In menu order; "skeuo" is the fall-back style.
const std::vector<std::pair<std::string, Style>>& STYLES();
const Style* find_style(std::string_view key);
// The style for key, or "skeuo" when the key is not in the catalog.
const Style& style_or_default(std::string_view key);
std::string_view style_key_or_default(std::string_view key);
// The palette key itself when the style has it, else the style's first palette key.
const std::string& palette_key_or_first(const Style& style, std::string_view key);

struct FontFile {
    std::string family;
    std::string file;
};
const std::vector<FontFile>& FONT_FILES();
// The file behind a family; a family without a line takes the file of "微软雅黑".
const std::string& font_file_for(std::string_view family);

struct FontChoice {
    std::string label;
    std::string family; // "auto": the style's own font
};
const std::vector<FontChoice>& FONT_CHOICES();

} // namespace pindrel
