/*
 * Builds the whole note menu afresh from a NoteMenuState at each call and keeps nothing between
 * calls. Small builders fill one entry each, list builders turn a catalogue into the entries of a
 * sub-panel, and note_menu_entries joins both in display order. Marks and checks are worked out
 * during the build, so a changed setting shows only in a newly built list.
 */
#include "render/menu/note_menu_items.h"

#include "core/look/catalog.h"
#include "render/draw/image_font.h"

#include <utility>

namespace pindrel {

namespace {

NoteMenuEntry command(MenuKind type, std::string label, NoteCommand cmd,
                      std::string argument = {}) {
    NoteMenuEntry entry;
    entry.type = type;
    entry.label = std::move(label);
    entry.action = {cmd, std::move(argument)};
    return entry;
}

// The action keeps its default, add_note, here and in sub(), so code that runs an entry must look
// at its type first.
NoteMenuEntry separator() {
    NoteMenuEntry entry;
    entry.type = MenuKind::sep;
    return entry;
}

NoteMenuEntry sub(std::string label, std::vector<NoteMenuEntry> items) {
    NoteMenuEntry entry;
    entry.type = MenuKind::sub;
    entry.label = std::move(label);
    entry.items = std::move(items);
    return entry;
}

std::vector<NoteMenuEntry> style_entries(const NoteMenuState& state) {
    std::vector<NoteMenuEntry> out;
    for (const auto& [key, style] : STYLES()) {
        // The name is only shown; the key travels as the argument and is what the mark is compared
        // with.
        NoteMenuEntry entry = command(MenuKind::cmd, style.name, NoteCommand::set_style, key);
        entry.mark = key == state.style;
        out.push_back(std::move(entry));
    }
    return out;
}

std::vector<NoteMenuEntry> palette_entries(const NoteMenuState& state) {
    std::vector<NoteMenuEntry> out;
    const Style* style = find_style(state.style);
    // An unknown style key gives an empty colour panel, not the palettes of some other style.
    if (!style)
        return out;
    for (const auto& [key, palette] : style->palettes) {
        NoteMenuEntry entry = command(MenuKind::cmd, palette.name, NoteCommand::set_colour, key);
        entry.mark = key == state.colour;
        out.push_back(std::move(entry));
    }
    return out;
}

// Only families this machine can draw: installed under their own name, or through the
// installed face that stands in for them where the Windows fonts are missing.
std::vector<NoteMenuEntry> font_entries(const NoteMenuState& state) {
    std::vector<NoteMenuEntry> out;
    for (const FontChoice& choice : FONT_CHOICES()) {
        // "auto" skips the font check, and the null test has to stay ahead of the dereference.
        if (choice.family != "auto" &&
            (!state.installed_fonts ||
             !font_family_installed(QString::fromStdString(choice.family), *state.installed_fonts)))
            continue;
        NoteMenuEntry entry =
            command(MenuKind::cmd, choice.label, NoteCommand::set_font, choice.family);
        // When the chosen family was skipped above, no entry carries the mark.
        entry.mark = choice.family == state.font;
        out.push_back(std::move(entry));
    }
    return out;
}

} // namespace

std::vector<NoteMenuEntry> note_menu_entries(const NoteMenuState& state) {
    std::vector<NoteMenuEntry> items;
    items.push_back(command(MenuKind::cmd, "新建便条", NoteCommand::add_note));
    items.push_back(command(MenuKind::cmd, "便签 / 待办", NoteCommand::switch_mode));
    items.push_back(separator());
    items.push_back(sub("外观风格", style_entries(state)));
    items.push_back(sub("主题颜色", palette_entries(state)));
    items.push_back(sub("字体", font_entries(state)));
    items.push_back(separator());
    NoteMenuEntry pin = command(MenuKind::check, "置顶显示", NoteCommand::toggle_pin);
    // Check entries show their state through `on`; `mark` is for the chosen entry of a list.
    pin.on = state.pinned;
    items.push_back(std::move(pin));
    NoteMenuEntry autostart = command(MenuKind::check, "开机自启", NoteCommand::toggle_autostart);
    autostart.on = state.autostart;
    items.push_back(std::move(autostart));
    items.push_back(separator());
    items.push_back(command(MenuKind::cmd, "退出应用", NoteCommand::quit));
    return items;
}

} // namespace pindrel
