#pragma once
// What the notes list asks of the program beside what every note does (NoteHost): the
// open notes, the closed ones, and bringing a closed one back.
#include "core/store/closed_notes.h"

#include <cstddef>
#include <deque>
#include <vector>

namespace pindrel {

class NoteWindow;

class NotesListHost {
public:
    // The open notes, in the order their windows opened.
    virtual std::vector<NoteWindow*> open_notes() const = 0;
    // The notes of the notes file that have no window (beyond the windows a start opens).
    virtual std::vector<const NoteRecord*> stored_notes() const = 0;
    // The stored note of `id` in a window of its own; null when it could not be opened.
    virtual NoteWindow* open_stored(long long id) = 0;
    // The closed notes, newest first.
    virtual const std::deque<ClosedNote>& closed_entries() = 0;
    // The closed note at `index` back on screen as from the tray's 最近关闭; null when it
    // could not be opened.
    virtual NoteWindow* reopen_closed(std::size_t index) = 0;

protected:
    ~NotesListHost() = default;
};

} // namespace pindrel
