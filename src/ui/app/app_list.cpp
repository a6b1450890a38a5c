// The notes list as the program holds it.
#include "ui/app/app.h"
#include "ui/list/notes_list.h"

namespace pindrel {

void App::show_notes_list() {
    if (_ended)
        return;
    if (!_list)
        _list = std::make_unique<NotesList>(*this, *this);
    _list->open_list();
}

std::vector<NoteWindow*> App::open_notes() const {
    std::vector<NoteWindow*> open;
    for (const auto& [id, window] : windows)
        open.push_back(window);
    return open;
}

} // namespace pindrel
