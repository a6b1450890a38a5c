#pragma once
// What a note asks of the program that holds it: "save me", "close me", a new note, the
// global appearance and the settings it is drawn with. Declared beside the note, so the
// note knows this much of the program and no more; what only the start gives a note is
// in note_start.h.
#include "core/store/config.h"
#include "render/card/card_renderer.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace pindrel {

class NoteWindow;

class NoteHost {
public:
    // The hidden main window that owns every note's window and menu.
    virtual QWidget* owner_window() const = 0;
    virtual const Config& settings() const = 0;
    virtual const QSet<QString>& installed_fonts() const = 0;
    // Local time for the card's date line.
    virtual QDateTime now() const = 0;

    // Save the notes after the typing pause, calling `collect` first; a pending save of
    // the same note is replaced.
    virtual void schedule_save(long long note_id, std::function<void()> collect) = 0;
    // Save the notes now.
    virtual void persist() = 0;
    virtual NoteWindow* add_note() = 0;
    // Destroys the note's window, removes its record and saves.
    virtual void close_note(NoteWindow* note) = 0;
    // The note closed last back on screen; null when there is none.
    virtual NoteWindow* reopen_last_closed() = 0;
    // The notes list on screen, its search field focused.
    virtual void show_notes_list() = 0;
    virtual void quit_app() = 0;
    // Global appearance: store the choice, save the settings, re-theme every note.
    virtual void set_global_style(const std::string& style_key) = 0;
    virtual void set_global_color(const std::string& color_key) = 0;
    virtual void set_global_font(const std::string& family) = 0;
    virtual void set_autostart(bool enabled) = 0;

    // The open window of a note id, or null.
    virtual NoteWindow* find_window(long long note_id) const = 0;
    // Native ids of every window of the program on screen: notes and open menus.
    virtual std::vector<std::uintptr_t> own_window_ids() const = 0;

protected:
    ~NoteHost() = default;
};

} // namespace pindrel
