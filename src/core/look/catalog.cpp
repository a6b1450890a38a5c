/*
 * Holds the built-in tables of styles, palettes and fonts and answers lookups by key. Each table
 * is a function-local static, filled on the first call and constant afterwards, so pointers and
 * references into it stay valid until the program's statics are destroyed. Lookups scan linearly
 * and compare keys exactly, case included. The find functions return null on a miss, while the
 * _or_ functions and font_file_for substitute a fall-back, so an unknown key still gives a usable
 * result.
 */
#include "core/look/catalog.h"

namespace pindrel {

namespace {

// The colours go by position, in the member order of Palette, so swapping two still compiles and
// shows up only on screen. A mistyped hex digit is no error either: hex_rgb counts it as 0.
Palette pal(const char* name, const char* bg_top, const char* bg_bottom, const char* fg,
            const char* dim, const char* accent, const char* accent_fg, const char* line,
            const char* row, const char* row_done, const char* entry, const char* hover) {
    return Palette{name,         hex_rgb(bg_top),   hex_rgb(bg_bottom), hex_rgb(fg),
                   hex_rgb(dim), hex_rgb(accent),   hex_rgb(accent_fg), hex_rgb(line),
                   hex_rgb(row), hex_rgb(row_done), hex_rgb(entry),     hex_rgb(hover)};
}

// The three numbers after the font are body_px, header_px and row_px: 17, 15 and 16 for "skeuo". A
// style needs at least one palette, because first_palette_key() calls front() without a check.
std::vector<std::pair<std::string, Style>> make_styles() {
    std::vector<std::pair<std::string, Style>> s;
    s.emplace_back(
        "skeuo",
        Style{"便签纸",
              Decor::skeuo,
              "楷体",
              17,
              15,
              16,
              {
                  {"yellow", pal("便签黄", "#FFF6CE", "#F7E8AE", "#5A4A26", "#A08C55", "#F0A83B",
                                 "#FFFFFF", "#E8D79B", "#FFFDF2", "#F3E8C4", "#FFFFFF", "#F6E7AE")},
                  {"pink", pal("樱花粉", "#FFE9F1", "#F7D2E0", "#7A4057", "#B98BA0", "#F06E9C",
                               "#FFFFFF", "#F2C1D2", "#FFF7FA", "#F6D8E2", "#FFFFFF", "#F7D3E0")},
                  {"green", pal("抹茶绿", "#EAF7E0", "#D6ECC4", "#3E5C33", "#87A57B", "#63B84F",
                                "#FFFFFF", "#C4E0B3", "#F7FCF3", "#DDEBCF", "#FFFFFF", "#D8ECC7")},
                  {"blue", pal("天空蓝", "#EAF2FF", "#D3E3F9", "#33486B", "#7E93B5", "#5B8DEF",
                               "#FFFFFF", "#C0D4F0", "#F6FAFF", "#DAE7F8", "#FFFFFF", "#D5E4FA")},
              }});
    s.emplace_back(
        "glass",
        Style{"液态玻璃",
              Decor::glass,
              "微软雅黑",
              16,
              14,
              15,
              {
                  {"light", pal("晨雾白", "#EDF5FF", "#DEEBFB", "#24405E", "#6E88A6", "#4E9BFF",
                                "#FFFFFF", "#C9DCF3", "#F7FBFF", "#E3EEFA", "#FFFFFF", "#DEEBF9")},
                  {"dusk", pal("暮色蓝", "#3A4460", "#2B3350", "#EAF0FB", "#93A4C0", "#7FB4FF",
                               "#12203A", "#4A5878", "#424E6C", "#39445F", "#475473", "#4A5878")},
              }});
    s.emplace_back(
        "ink",
        Style{"中式水墨",
              Decor::ink,
              "楷体",
              17,
              15,
              16,
              {
                  {"rice", pal("宣纸", "#F8F3E6", "#EFE7D2", "#33302A", "#7A7160", "#B23B2F",
                               "#F8F3E6", "#D8CEB2", "#FBF7EC", "#EDE4CC", "#FDFBF4", "#EEE5CE")},
                  {"jade", pal("竹青", "#F1F4E4", "#E4E9D2", "#2C3826", "#77846A", "#4F6F3F",
                               "#F1F4E4", "#CBD6B2", "#F8FAF0", "#E4E9D2", "#FCFDF6", "#E7ECD6")},
              }});
    return s;
}

} // namespace

const Palette* Style::find_palette(std::string_view key) const {
    for (const auto& [k, p] : palettes)
        if (k == key)
            return &p;
    return nullptr;
}

const std::vector<std::pair<std::string, Style>>& STYLES() {
    static const auto styles = make_styles();
    return styles;
}

const Style* find_style(std::string_view key) {
    for (const auto& [k, s] : STYLES())
        if (k == key)
            return &s;
    return nullptr;
}

// A hit returns the caller's own view, not the catalog's string, so the result must not outlive
// the buffer behind `key`.
std::string_view style_key_or_default(std::string_view key) {
    return find_style(key) ? key : std::string_view("skeuo");
}

const Style& style_or_default(std::string_view key) {
    const Style* s = find_style(key);
    // The fall-back lookup is dereferenced unchecked, so make_styles() must keep its "skeuo"
    // entry.
    return s ? *s : *find_style("skeuo");
}

// The result refers into `style` itself, so `style` must outlive it.
const std::string& palette_key_or_first(const Style& style, std::string_view key) {
    for (const auto& [k, p] : style.palettes)
        if (k == key)
            return k;
    return style.first_palette_key();
}

const std::vector<FontFile>& FONT_FILES() {
    static const std::vector<FontFile> files = {
        {"楷体", "C:\\Windows\\Fonts\\simkai.ttf"},
        {"幼圆", "C:\\Windows\\Fonts\\SIMYOU.TTF"},
        {"宋体", "C:\\Windows\\Fonts\\simsun.ttc"},
        {"微软雅黑", "C:\\Windows\\Fonts\\msyh.ttc"},
        {"华文行楷", "C:\\Windows\\Fonts\\STXINGKA.TTF"},
        {"仿宋", "C:\\Windows\\Fonts\\simfang.ttf"},
        {"黑体", "C:\\Windows\\Fonts\\simhei.ttf"},
    };
    return files;
}

const std::string& font_file_for(std::string_view family) {
    const auto& files = FONT_FILES();
    for (const auto& f : files)
        if (f.family == family)
            return f.file;
    // "auto" has no line in the table and ends up here too; a caller that wants the style's own
    // font has to put that family in its place first.
    for (const auto& f : files)
        if (f.family == "微软雅黑")
            return f.file;
    // Reached only if the table loses its "微软雅黑" line; it must still have one line for front().
    return files.front().file;
}

// Label and family can differ: "圆体" selects "幼圆". Apart from "auto", a family must match one in
// FONT_FILES() byte for byte, or font_file_for falls back.
const std::vector<FontChoice>& FONT_CHOICES() {
    static const std::vector<FontChoice> choices = {
        {"随风格默认", "auto"}, {"楷体", "楷体"},     {"圆体", "幼圆"}, {"宋体", "宋体"},
        {"雅黑", "微软雅黑"},   {"行楷", "华文行楷"}, {"仿宋", "仿宋"}, {"黑体", "黑体"},
    };
    return choices;
}

} // namespace pindrel
