/*
 * Opens the private state of a note window, its parts, the app and the to-do canvas through small
 * wrappers. Each wrapper holds just a reference, and the overloaded probe() picks the wrapper from
 * the type of the object passed. Accessors returning auto& hand out the live member, so a write
 * through one changes the object itself. The window's wrapper reaches its backdrop, card and
 * pointer through their own wrappers, so those must stay declared above it.
 */
#pragma once
// The one view tests and benchmarks have of a class's private members: each class names
// its probe as a friend, and probe(object) gives the members by their names without the
// underscore. Everything else goes through the public operations.
#include "ui/app/app.h"
#include "ui/note/card_pointer.h"
#include "ui/note/glass_backdrop.h"
#include "ui/note/note_card.h"
#include "ui/note/note_window.h"
#include "ui/todo/todo_canvas.h"

#include <QTimer>
#include <utility>

namespace pindrel {

struct CardPointerProbe {
    CardPointer& p;
    // const covers only the probe: the reference still leads to a mutable object, so the result
    // can be assigned to.
    auto& drag() const { return p._drag; }
    auto& dragging() const { return p._dragging; }
    auto& hover_btn() const { return p._hover_btn; }
    // Borrowed from the smart pointer that owns the timer: null while that is empty, and not for
    // the caller to delete.
    QTimer* relayout_job() const { return p._relayout_job.get(); }
    // Runs the relayout within the call, without waiting for the timer.
    void do_relayout() const { p._do_relayout(); }
};
// Takes a non-const lvalue, so a temporary does not bind; the probe must not outlive the object.
inline CardPointerProbe probe(CardPointer& p) {
    return {p};
}

struct GlassBackdropProbe {
    GlassBackdrop& b;
    auto& capture() const { return b._capture; }
};
inline GlassBackdropProbe probe(GlassBackdrop& b) {
    return {b};
}

struct NoteCardProbe {
    NoteCard& c;
    auto& buttons() const { return c._buttons; }
    auto& card_img() const { return c._card_img; }
    auto& render_count() const { return c._render_count; }
    auto& segments() const { return c._segments; }
};
inline NoteCardProbe probe(NoteCard& c) {
    return {c};
}

struct NoteWindowProbe {
    NoteWindow& n;
    // Friendship does not pass from the window to its parts, so the capture is read through the
    // backdrop's own probe.
    auto& capture() const { return probe(n._backdrop).capture(); }
    // Dereferences _card unchecked, so the window must already have its card.
    auto& card_img() const { return probe(*n._card).card_img(); }
    auto& drag() const { return probe(n._pointer).drag(); }
    auto& dragging() const { return probe(n._pointer).dragging(); }
    auto& focus_control() const { return n._focus_control; }
    auto& focus_ring() const { return n._focus_ring; }
    auto& last_size() const { return n._last_size; }
    QTimer* relayout_job() const { return probe(n._pointer).relayout_job(); }
    auto& render_count() const { return probe(*n._card).render_count(); }
    auto& style() const { return n._style; }
    auto& style_key() const { return n._style_key; }
    // decltype(auto) keeps a returned reference a reference; a bare braced list cannot be passed,
    // as Args cannot be deduced from it.
    template <class... Args> decltype(auto) card_state(Args&&... args) const {
        return n._card_state(std::forward<Args>(args)...);
    }
    void do_relayout() const { probe(n._pointer).do_relayout(); }
    template <class... Args> decltype(auto) first_layout_pending(Args&&... args) const {
        return n._first_layout_pending(std::forward<Args>(args)...);
    }
    template <class... Args> decltype(auto) layout(Args&&... args) const {
        return n._layout(std::forward<Args>(args)...);
    }
    template <class... Args> decltype(auto) menu_items(Args&&... args) const {
        return n._menu_items(std::forward<Args>(args)...);
    }
    // A menu opened without a pointer event, where the card shows no menu button.
    void open_menu_at(QMouseEvent* event) const { n._open_menu_at(event); }
};
inline NoteWindowProbe probe(NoteWindow& n) {
    return {n};
}

struct AppProbe {
    App& a;
    auto& cards_from_ahead() const { return a._cards_from_ahead; }
    auto& cards_from_file() const { return a._cards_from_file; }
    long long next_id() const { return a._next_id(); }
    auto& save_jobs() const { return a._save_jobs; }
    template <class... Args> decltype(auto) tick_backdrops(Args&&... args) const {
        return a._tick_backdrops(std::forward<Args>(args)...);
    }
};
inline AppProbe probe(App& a) {
    return {a};
}

struct TodoCanvasProbe {
    TodoCanvas& c;
    // Static like the method it calls, so it needs no canvas.
    template <class... Args> static void set_item(Args&&... args) {
        TodoCanvas::_set_item(std::forward<Args>(args)...);
    }
    auto& editor() const { return c._editor; }
    auto& hover() const { return c._hover; }
    auto& order() const { return c._order; }
    auto& rendered_rows() const { return c._rendered_rows; }
    auto& rows() const { return c._rows; }
    auto& scrollable() const { return c._scrollable; }
    template <class... Args> decltype(auto) base_row_state(Args&&... args) const {
        return c._base_row_state(std::forward<Args>(args)...);
    }
    template <class... Args> decltype(auto) todo_at(Args&&... args) const {
        return c._todo_at(std::forward<Args>(args)...);
    }
};
inline TodoCanvasProbe probe(TodoCanvas& c) {
    return {c};
}

} // namespace pindrel
