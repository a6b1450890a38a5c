#pragma once
// One note on the screen: a borderless top-level window whose card surface shows the
// self-drawn card, with the body editor or the to-do area laid over it. The card shown
// (NoteCard), the pointer on it (CardPointer) and a glass note's backdrop (GlassBackdrop)
// are members with jobs of their own; the note ties them to its record, its widgets and
// the program.
#include "core/look/catalog.h"
#include "core/search/note_search.h"
#include "core/store/json.h"
#include "render/card/card_renderer.h"
#include "render/card/note_look.h"
#include "render/menu/note_menu_items.h"
#include "ui/menu/popup_menu.h"
#include "ui/note/card_pointer.h"
#include "ui/note/glass_backdrop.h"
#include "ui/note/note_card.h"
#include "ui/todo/todo_owner.h"

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

class QAbstractScrollArea;
class QEvent;
class QKeyEvent;
class QMouseEvent;
class QTextDocument;
class QTimer;

namespace pindrel {

class BodyEditor;
class LongBodyEditor;
class NoteHost;
class NoteStart;
class CardSurface;
class ScreenRescue;
class TodoCanvas;
class TodoEntry;

// The settings a note's look is resolved against.
LookSettings look_settings(const NoteHost& host);
// The card a note's window shows first, known from its record before the window exists:
// the stored size on the screen under the stored place, nothing hovered or focused. None
// for glass, whose card shows what the window will cover.
std::optional<CardState> first_card(const NoteHost& host, long long id, const Json& record);

// How a note's "changed" time is stored: local time with its offset from UTC, ISO 8601.
std::string changed_stamp(const QDateTime& at);

class NoteWindow : public QObject, public TodoOwner {
    Q_OBJECT
public:
    static constexpr int HEADER_H = 40;

    // Throws when the window cannot be built; whatever it had made is gone again.
    NoteWindow(NoteHost& host, NoteStart& start, long long id, NoteRecord& record);
    ~NoteWindow() override; // copies: none, as of every QObject

    long long id() const { return _id; }
    const NoteRecord& record() const { return _record; }
    // The note's top-level window; its parts carry the object names of note_parts.h.
    QWidget* window() const { return _window; }
    // Fully built and not destroyed.
    bool live() const { return _live; }

    // What the to-do list reads of its note.
    std::string font_family() const override;
    int row_px() const override { return _style->row_px; }
    double ui_scale() const override;
    QFont widget_font(double px) const override;
    const Palette& palette() const override { return *_palette; }
    Decor decor() const override { return _style->decor; }
    Rgba list_background() const override { return _body_bg; }
    Json& list_record() override { return _record; }
    void save() override;
    void items_edited() override { _mark_changed(); }

    void apply_theme(const std::string& style_key, const std::optional<std::string>& color);
    // Puts the typed text into the record (before a save).
    void collect_text() { _collect_text(); }
    // A glass note captures what lies behind it again.
    void refresh_backdrop() { _refresh_backdrop(); }
    // Above other windows, un-minimised, and on a screen.
    void bring_forward();
    // Found in the notes list: brought forward, marked for a moment, and `match` (bytes
    // of the stored text) selected; a to-do note focuses its list.
    void show_found(std::optional<TextMatch::Span> match);
    // The moment's mark is running.
    bool marked_found() const { return !_found_mark.isNull(); }
    void destroy();

    // Does what a press on the card's control does (a click, Space on it, a reader).
    void press_control(CardControl control);
    // The to-do area: the list and the input line on a panel of their own. A text note
    // builds it the first time it is asked for.
    QWidget& todo_area() { return *_todo().wrap; }
    // The note menu this note opened last, while it exists.
    PopupMenu* menu() const { return _menu; }
    // The card's buttons and mode segments as last drawn, image pixels.
    const std::vector<CardButton>& buttons() const { return _card->buttons(); }
    const std::vector<CardSegment>& segments() const { return _card->segments(); }
    std::optional<Button> hovered_button() const { return _pointer.hovered(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend struct NoteWindowProbe; // the tests' one view of the private members
    static constexpr int BODY_Y = 92;
    static constexpr int FIRST_LAYOUT_MS = 30;

private slots:
    // Events of the parts: the card surface, the body editor and the input line.
    void _on_press(QMouseEvent* event);
    void _on_drag(QMouseEvent* event);
    void _on_release(QMouseEvent* event);
    void _on_motion(QMouseEvent* event);
    void _open_menu_at(QMouseEvent* event);
    // Opens the note menu as a press on the card's menu button does.
    void _open_menu_at_button();
    void _on_text_modified();
    // The body editor's focus ring.
    void _set_focus_ring(bool on);
    void _on_entry_focus_in();
    void _on_entry_focus_out();
    void _add_todo();

private:
    void _set_hover(std::optional<Button> button);
    // The keyboard: Tab and Shift+Tab go round the body (or the input line and the list)
    // and the card's drawn controls; Space or Return presses a focused control.
    bool _on_tab(bool forward);
    bool _on_control_key(const QKeyEvent* event);
    // Ctrl+F opens the notes list: finding any note starts from any note.
    bool _on_find_key(const QKeyEvent* event);
    void _set_focus_control(std::optional<CardControl> control);

    void _switch_mode(std::optional<NoteMode> mode);
    void _toggle_pin();
    void _toggle_autostart();
    void _schedule_save();
    // The user changed what the note holds: its changed time is now.
    void _mark_changed();

    int _body_px() const { return _style->body_px; }
    TodoEntry& _entry() { return *_todo().entry; }
    TodoCanvas& _list() { return *_todo().canvas; }

    NoteHost& _host;
    NoteStart& _start;
    const long long _id;
    NoteRecord& _record;
    std::string _style_key;
    const Style* _style = nullptr;
    const Palette* _palette = nullptr;
    Rgba _body_bg; // behind the body editor and the to-do area
    bool _focus_ring = false;
    QWidget* _window = nullptr;
    CardSurface* _surface = nullptr;
    // The body editor: a BodyEditor, or for a text beyond what it holds a LongBodyEditor.
    QAbstractScrollArea* _body_editor = nullptr;
    QTextDocument* _body_document = nullptr; // the body editor's
    LongBodyEditor* _long_body = nullptr;    // the body editor when it is a LongBodyEditor

    void _apply_alpha();
    void _sync_widgets();
    void _layout();
    void _on_configure();
    void _redraw(int w, int h);
    void _place_body(int w, int h);
    // What the card at w x h would be drawn from now, backdrop aside.
    CardState _card_state(int w, int h) const;
    void _refresh_backdrop();
    // Where the backdrop of a card at w x h is read: behind the window as it is now.
    GlassBackdrop::Place _backdrop_place(int w, int h) const;
    void _collect_text();
    // The card as the pointer handling sees it now.
    CardUnderPointer _under_pointer() const;
    void _open_menu(QPoint anchor);
    // The note menu, built anew from the current state at each opening.
    std::vector<MenuItem> _menu_items();
    // A command of the note menu, run on this note.
    void _run(const NoteAction& action);
    // Text colour of the input line: `dim` while it holds the prompt, else `fg`.
    void _colour_entry_text();
    CardPointer _pointer; // hover, move, resize and the re-layout after a resize
    // The drawn control the keyboard is on.
    std::optional<CardControl> _focus_control;
    QPointer<PopupMenu> _menu;
    QPointer<QObject> _found_mark; // the fade-in of show_found
    std::optional<QSize> _last_size;
    // The card shown, from the card surface's making on.
    std::optional<NoteCard> _card;
    GlassBackdrop _backdrop; // what lies behind a glass note
    // The 30 ms first layout has not run yet.
    bool _first_layout_pending() const;

    QSize _clamped_size() const;
    QPoint _screen_origin() const;
    void _style_body_editor();
    void _style_entry();
    void _set_paragraph_spacing();
    void _fill_text(const QString& body);
    // Its focus to the focus ring, a key let go to a save.
    template <class Editor> void _bind_body_editor(Editor* editor);

    // The to-do widgets, built by _todo() and by nothing else, and from then on kept.
    struct TodoPart {
        QWidget* wrap = nullptr;
        TodoCanvas* canvas = nullptr;
        TodoEntry* entry = nullptr;
    };
    std::optional<TodoPart> _todo_part;
    TodoPart& _todo();
    void _style_todo();

    QTimer* _first_layout = nullptr;
    ScreenRescue* _rescue = nullptr;
    bool _shown = false; // the window has its size and is on screen
    bool _live = false;  // fully built and not destroyed: events reach the handlers

    // Deletes the window, if it still exists, when the note goes, also when the
    // constructor gives up half-way. Last member, so it goes before all the others.
    struct OwnedWindow {
        QPointer<QWidget> window;
        OwnedWindow() = default;
        OwnedWindow(const OwnedWindow&) = delete;
        OwnedWindow& operator=(const OwnedWindow&) = delete;
        ~OwnedWindow();
    };
    OwnedWindow _owned_window;
};

} // namespace pindrel
