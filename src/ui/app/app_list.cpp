// The notes list as the program holds it.
#include "core/store/notes_store.h"
#include "ui/app/app.h"
#include "ui/list/notes_list.h"

namespace pindrel {

void App::show_notes_list() {
    // Once the program has ended, the list is neither made nor shown.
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

std::vector<const NoteRecord*> App::stored_notes() const {
    std::vector<const NoteRecord*> stored;
    // The pointers lead into notes_data itself, so they hold only while its records stay in place.
    for (const NoteRecord& record : notes_data)
        if (record_is_openable(record) && !find_window(record_id(record)))
            stored.push_back(&record);
    return stored;
}

NoteWindow* App::open_stored(long long id) {
    // A note that is already open gives back its existing window, so one id never gets a second
    // window here.
    if (_ended || id == 0 || find_window(id))
        return find_window(id);
    for (NoteRecord& record : notes_data)
        if (record_id(record) == id && record_is_openable(record))
            return open_window(record) ? windows.back().second : nullptr;
    return nullptr;
}

} // namespace pindrel
