// The glass backdrop of a note window: where it is read, and its refresh.
#include "ui/note/note_host.h"
#include "ui/note/note_window.h"

#include <QWidget>

namespace pindrel {

QPoint NoteWindow::_screen_origin() const {
    return _window->mapToGlobal(QPoint(0, 0));
}

GlassBackdrop::Place NoteWindow::_backdrop_place(int w, int h) const {
    return {_screen_origin(), QSize(w, h), _window->devicePixelRatioF()};
}

void NoteWindow::_refresh_backdrop() {
    if (_pointer.dragging() || !_live || _style->decor != Decor::glass)
        return;
    const QSize size = _clamped_size();
    // What lies behind may have changed since the last capture; when it has not, and
    // nothing else of the card has, the card on the screen stays.
    _backdrop.refresh(_backdrop_place(size.width(), size.height()), *_palette);
    _redraw(size.width(), size.height());
}

} // namespace pindrel
