// The global appearance commands of the note menu. Each stores its choice in the
// settings, writes the settings file at once and re-themes every open note; the notes'
// records change in memory only and reach the notes file with its next save.
#include "core/look/catalog.h"
#include "ui/app/app.h"
#include "ui/note/note_window.h"

namespace pindrel {

namespace {

void retheme_all(const WindowMap& windows, const std::string& style, const std::string& color) {
    // A copy: a window's re-layout must not see the map change under it.
    const WindowMap open = windows;
    for (const auto& [id, window] : open)
        window->apply_theme(style, color);
}

} // namespace

void App::set_global_style(const std::string& style_key) {
    const Style* style = find_style(style_key);
    if (!style)
        return;
    config.style = style_key;
    config.color = palette_key_or_first(*style, config.color);
    config.save();
    retheme_all(windows, config.style, config.color);
}

void App::set_global_color(const std::string& color_key) {
    const Style* style = find_style(config.style);
    if (!style || !style->find_palette(color_key))
        return;
    config.color = color_key;
    config.save();
    retheme_all(windows, config.style, config.color);
}

void App::set_global_font(const std::string& family) {
    config.font = family;
    config.save();
    retheme_all(windows, config.style, config.color);
}

} // namespace pindrel
