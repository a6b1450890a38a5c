// The program's own windows, as the screen capture needs to leave them out.
#include "ui/app/app.h"
#include "ui/list/notes_list.h"
#include "ui/note/note_window.h"

namespace pindrel {

std::vector<std::uintptr_t> App::own_window_ids() const {
    std::vector<std::uintptr_t> ids;
    // Only windows that exist natively: asking a hidden one for its id would create it.
    auto add = [&](const QWidget* w) {
        if (w != nullptr && w->internalWinId() != 0)
            ids.push_back(static_cast<std::uintptr_t>(w->internalWinId()));
    };
    for (const auto& [id, note] : windows) {
        add(note->window());
        if (note->menu() && note->menu()->is_open())
            add(note->menu()->menu_window());
    }
    if (_list && _list->isVisible())
        add(_list.get());
    return ids;
}

} // namespace pindrel
