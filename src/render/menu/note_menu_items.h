#pragma once
// The note menu's entries as plain values: what each shows (label, check, mark) and which
// command of the note or the program it stands for. The ui runs the commands; here they
// are only named, so that the menu is known, and tested, without a window.
#include "render/menu/menu_item.h"

#include <QSet>
#include <QString>
#include <string>
#include <vector>

namespace pindrel {

enum class NoteCommand {
    add_note,
    switch_mode, // note to to-do list and back
    set_style,   // argument: the style's key
    set_colour,  // argument: the palette's key
    set_font,    // argument: the family, or "auto"
    toggle_pin,
    toggle_autostart,
    quit,
};

struct NoteAction {
    NoteCommand command = NoteCommand::add_note;
    std::string argument;
    bool operator==(const NoteAction&) const = default;
};

// What the menu shows of the settings and of the note that opens it.
struct NoteMenuState {
    std::string style; // the settings' style, colour and font family
    std::string colour;
    std::string font;
    const QSet<QString>* installed_fonts = nullptr; // none: only "auto" is offered
    bool pinned = true;
    bool autostart = false;
};

struct NoteMenuEntry {
    MenuKind type = MenuKind::cmd;
    std::string label;
    NoteAction action;                // for a command or a check entry
    std::vector<NoteMenuEntry> items; // the sub-panel of a sub entry
    bool on = false;
    bool mark = false;
};

// The note menu, top level first. The style entries name every style; the colours, those
// of the settings' style, whatever style the note shows; the fonts, the families this
// machine can draw.
std::vector<NoteMenuEntry> note_menu_entries(const NoteMenuState& state);

} // namespace pindrel
