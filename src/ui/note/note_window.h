#pragma once
// One note on the screen: a borderless top-level window whose card surface shows the
// self-drawn card, with the body editor or the to-do area laid over it. The card shown
// (NoteCard), the pointer on it (CardPointer) and a glass note's backdrop (GlassBackdrop)
// are members with jobs of their own; the note ties them to its record, its widgets and
// the program.
#include "core/look/catalog.h"
#include "core/store/json.h"
#include "render/card/card_renderer.h"
#include "ui/menu/popup_menu.h"
#include "ui/note/card_pointer.h"
#include "ui/note/glass_backdrop.h"
#include "ui/note/note_card.h"
#include "ui/todo/todo_owner.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QTextEdit;
class QTimer;

namespace pindrel {

class NoteHost;
class CardSurface;
class ScreenRescue;
class TodoCanvas;
class TodoEntry;

class NoteWindow : public QObject, public TodoOwner {
public:
    static constexpr int HEADER_H = 40;
    static constexpr int BODY_Y = 92;
    static constexpr int FIRST_LAYOUT_MS = 30;
    static constexpr int RELAYOUT_MS = CardPointer::RELAYOUT_MS;
    static constexpr const char* TODO_PROMPT = "＋ 添加待办，回车确认";

    // Throws when the window cannot be built; whatever it had made is gone again.
    NoteWindow(NoteHost& app, long long note_id, NoteRecord& data);
    ~NoteWindow() override;
    NoteWindow(const NoteWindow&) = delete;
    NoteWindow& operator=(const NoteWindow&) = delete;

    std::string font_family() const override;
    static std::string font_family_for(const NoteHost& app, const Style& style);
    // The card a note's window shows first, known from its record before the window
    // exists: the stored size on the screen under the stored place, nothing hovered or
    // focused. None for glass, whose card shows what the window will cover.
    static std::optional<CardState> first_card(const NoteHost& app, long long id,
                                               const Json& record);
    int body_px() const { return style->body_px; }
    int header_px() const { return style->header_px; }
    int row_px() const override { return style->row_px; }
    double ui_scale() const override;
    static double ui_scale_for(int w);
    QFont widget_font(double px) const override;
    // What the to-do list reads of its note.
    const Palette& palette() const override { return *pal; }
    Decor decor() const override { return style->decor; }
    Rgba list_background() const override { return text_bg; }
    Json& list_record() override { return data; }

    void apply_theme(const std::string& style_key, const std::optional<std::string>& color);

    void on_text_modified();
    void schedule_save();
    void save() override;
    void destroy();
    // Fully built and not destroyed.
    bool live() const { return _live; }
    // Above other windows, un-minimised, and on a screen.
    void bring_forward();

    // Pointer on the card.
    void on_click(QMouseEvent* event);
    void on_drag(QMouseEvent* event);
    void on_release(QMouseEvent* event);
    void on_motion(QMouseEvent* event);
    void set_hover(std::optional<Button> button);
    void switch_mode(std::optional<NoteMode> mode);
    void toggle_pin();
    void open_menu_at(QMouseEvent* event);
    // Opens the note menu as a press on the card's menu button does.
    void open_menu_at_button();

    void toggle_autostart();

    // The keyboard: Tab and Shift+Tab go round the body (or the input line and the list)
    // and the card's drawn controls; Space or Return presses a focused control.
    bool on_tab(bool forward);
    bool on_control_key(const QKeyEvent* event);
    void press_control(CardControl control);
    void set_focus_control(std::optional<CardControl> control);

    // Focus ring and the to-do input line.
    void set_focus(bool on);
    void on_todo_entry_focus_in();
    void on_todo_entry_focus_out();
    void add_todo();

    NoteHost& app;
    const long long note_id;
    NoteRecord& data;
    std::string style_key;
    const Style* style = nullptr;
    const Palette* pal = nullptr;
    Rgba text_bg;
    bool focus_ring = false;
    QWidget* win = nullptr;
    CardSurface* canvas = nullptr;
    QTextEdit* text = nullptr;
    // The to-do area: the list and the input line on a panel of their own. A text note
    // builds them the first time they are asked for.
    QWidget& todo_wrap() { return *_todo().wrap; }
    TodoCanvas& todo_canvas() { return *_todo().canvas; }
    TodoEntry& todo_entry() { return *_todo().entry; }

    // Puts the typed text into the record (before a save).
    void collect_text() { _collect_text(); }
    // A glass note captures what lies behind it again.
    void refresh_backdrop() { _refresh_backdrop(); }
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
    // Text colour of the input line: `dim` while it holds the prompt, else `fg`.
    void _colour_entry_text();
    CardPointer _pointer; // hover, move, resize and the re-layout after a resize
    // The drawn control the keyboard is on.
    std::optional<CardControl> _focus_control;
    QPointer<PopupMenu> _menu;
    std::optional<QSize> _last_size;
    // The card shown, from the card surface's making on.
    std::optional<NoteCard> _card;
    GlassBackdrop _backdrop; // what lies behind a glass note
    // The 30 ms first layout has not run yet.
    bool _first_layout_pending() const;

    // The style and colour a record shows, as the settings fill in and correct them.
    struct NoteLook {
        std::string style_key;
        const Style* style = nullptr;
        std::string colour;
        const Palette* pal = nullptr;
    };
    static NoteLook look_of(const NoteHost& app, const Json& record);
    // What a card shows of a record at a size, nothing hovered or focused.
    static CardState card_state_of(const NoteHost& app, const Json& record, const Style& style,
                                   const Palette& pal, QSize size, double dpr);

    QSize _clamped_size() const;
    QPoint _screen_origin() const;
    void _style_body_editor();
    void _style_entry();
    void _set_paragraph_spacing();
    void _fill_text(const QString& body);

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
