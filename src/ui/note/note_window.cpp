// Construction, saving of typed text and tearing down of a note window.
#include "ui/note/note_window.h"

#include "core/os/window_attrs.h"
#include "core/store/changed_time.h"
#include "core/store/record_fields.h"
#include "ui/menu/scale_watch.h"
#include "ui/menu/see_through.h"
#include "ui/note/body_editor.h"
#include "ui/note/card_surface.h"
#include "ui/note/long_body_editor.h"
#include "ui/note/note_accessible.h"
#include "ui/note/note_host.h"
#include "ui/note/note_parts.h"
#include "ui/note/note_start.h"
#include "ui/note/resting_pixels.h"
#include "ui/note/screen_rescue.h"
#include "ui/note/todo_entry.h"
#include "ui/todo/todo_canvas.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QShortcut>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>

namespace pindrel {

namespace {

// A show asks for the window's widgets to be painted in a later turn of the loop, which
// often comes after the display server's expose has had the window painted: the window
// was then painted twice. Asked at once, they join the paint the expose calls for.
void show_painted_once(QWidget& window) {
    window.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

} // namespace

std::string changed_stamp(const QDateTime& at) {
    // As an offset from UTC, which Qt writes into the ISO form; local time it would not.
    return at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODate).toStdString();
}

NoteWindow::NoteWindow(NoteHost& host, NoteStart& start, long long id, NoteRecord& record)
    : QObject(host.owner_window()), _host(host), _start(start), _id(id), _record(record),
      _pointer([this] { _layout(); }), _backdrop([this] {
          // The capture leaves out every window of the program, this one too.
          std::vector<std::uintptr_t> own = _host.own_window_ids();
          own.push_back(static_cast<std::uintptr_t>(_window->winId()));
          return own;
      }) {
    // A note that cannot be built leaves its record exactly as it was read. Building
    // writes "color" alone, so only that is kept, not a copy of a list of any length.
    const std::optional<Json> whole_as_read =
        _record.is_object() ? std::nullopt : std::optional(_record);
    const auto colour_at = _record.is_object() ? _record.find("color") : _record.end();
    const std::optional<Json> colour_as_read = _record.is_object() && colour_at != _record.end()
                                                   ? std::optional(*colour_at)
                                                   : std::nullopt;
    try {
        const NoteLook look = look_of(look_settings(_host), _record);
        _style_key = look.style_key;
        _style = look.style;
        _record["color"] = look.colour;
        _palette = look.palette;

        _body_bg = _palette->bg_top;

        Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
        if (record_bool(_record, "pinned", true))
            flags |= Qt::WindowStaysOnTopHint;
        _window = new QWidget(_host.owner_window(), flags);
        _owned_window.window = _window;
        install_note_accessible(*_window, *this);
        _window->setAutoFillBackground(true);
        _window->setFocusPolicy(Qt::NoFocus);
        _window->installEventFilter(this);
        SeeThrough::prepare(*_window);
        _apply_alpha();

        _surface = new CardSurface(_window);
        _surface->setObjectName(QLatin1String(part::CARD_SURFACE));
        _card.emplace(*_window, *_surface, [this](const CardState& state) {
            return _start.take_card_ahead(_id, state);
        });
        connect(_surface, &CardSurface::primary_pressed, this, &NoteWindow::_on_press);
        connect(_surface, &CardSurface::secondary_pressed, this, &NoteWindow::_open_menu_at);
        connect(_surface, &CardSurface::dragged, this, &NoteWindow::_on_drag);
        connect(_surface, &CardSurface::released, this, &NoteWindow::_on_release);
        connect(_surface, &CardSurface::moved, this, &NoteWindow::_on_motion);
        connect(_surface, &CardSurface::left, this, [this] { _set_hover(std::nullopt); });
        _surface->installEventFilter(this);
        // The keyboard's way to the note menu, wherever the focus is in the note.
        for (const QKeySequence& keys :
             {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
            auto* shortcut = new QShortcut(keys, _window);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, &NoteWindow::_open_menu_at_button);
        }

        // The editor gives its document the font it inherits as it is made: the note's own,
        // so that the text is never laid out in another. Only Qt's first lay-out of
        // the empty document, inside the construction, is in the application's font.
        _window->setFont(widget_font(_body_px() * ui_scale()));
        const QString body = QString::fromStdString(record_string(_record, "text", ""));
        if (LongBodyEditor::needed_for(body)) {
            _long_body = new LongBodyEditor(_window);
            _body_editor = _long_body;
            _body_document = _long_body->document();
            _bind_body_editor(_long_body);
        } else {
            auto* editor = new BodyEditor(_window);
            editor->setAcceptRichText(false);
            editor->setLineWrapMode(QTextEdit::WidgetWidth);
            editor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            _body_editor = editor;
            _body_document = editor->document();
            _bind_body_editor(editor);
        }
        _body_editor->setFrameShape(QFrame::NoFrame);
        _body_editor->setAttribute(Qt::WA_MacShowFocusRect, false);
        _body_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _body_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _body_document->setDocumentMargin(2);
        _body_document->setUndoRedoEnabled(true);
        _body_editor->installEventFilter(this);
        // The body editor and the input line take the focus from a click only: Qt
        // would otherwise hand it to them whenever the window is activated, which shows the
        // focus ring and takes the prompt away from a note that was only opened or dragged.
        _body_editor->setFocusPolicy(Qt::ClickFocus);
        _body_editor->setAccessibleName(QStringLiteral("便条内容"));

        _sync_widgets();
        // A text note shows no to-do widgets: it builds them when they are first needed.
        if (mode_of(_record) == NoteMode::todo)
            _todo();

        _fill_text(body);
        // Bound after the filling, which the editor reports as changes of its own.
        connect(_body_document, &QTextDocument::modificationChanged, this,
                [this](bool) { _on_text_modified(); });

        _layout();

        // No larger than its screen, and with a header the pointer can grab; the record
        // keeps what it holds until the user moves or resizes the note.
        const QRect at = opening_window_rect(_record, id);
        _window->resize(at.size());
        _window->move(at.topLeft());
        _rescue = new ScreenRescue(_window, HEADER_H, this); // for screens that change later

        // As in web browsers: the note closed last comes back.
        auto* reopen = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), _window);
        reopen->setContext(Qt::WindowShortcut);
        connect(reopen, &QShortcut::activated, this, [this] { _host.reopen_last_closed(); });

        // A compositor that starts or stops changes how the card shows, not the card.
        connect(&SeeThrough::instance(), &SeeThrough::changed, this, [this] {
            if (_live)
                _card->reshape();
        });

        _first_layout = new QTimer(this);
        _first_layout->setSingleShot(true);
        _first_layout->setInterval(FIRST_LAYOUT_MS);
        connect(_first_layout, &QTimer::timeout, this, &NoteWindow::_layout);

        _live = true;
        _shown = true;
        platform::set_window_role(static_cast<std::uintptr_t>(_window->winId()),
                                  platform::WindowRole::Note);
        // Another screen or a new scale: card and list are drawn again at once.
        new ScaleWatch(
            *_window,
            [this] {
                if (!_live)
                    return;
                _layout();
                if (_todo_part)
                    _todo_part->canvas->redraw();
            },
            this);
        // Its size arrives with the show and lays the note out at that size.
        show_painted_once(*_window);
        _first_layout->start();
        new RestingPixels(*_window, this);
    } catch (...) {
        _live = false;
        if (whole_as_read)
            _record = *whole_as_read;
        else if (colour_as_read)
            _record["color"] = *colour_as_read;
        else
            _record.erase("color");
        throw;
    }
}

NoteWindow::~NoteWindow() {
    _live = false;
}

NoteWindow::TodoPart& NoteWindow::_todo() {
    if (_todo_part)
        return *_todo_part;
    // Made last of the window's widgets whenever it is made, so it stacks above the card
    // and the body editor and comes after them among the children a reader is given.
    TodoPart made;
    made.wrap = new QWidget(_window);
    made.wrap->setObjectName(QLatin1String(part::TODO_AREA));
    made.wrap->setAutoFillBackground(true);
    made.wrap->hide(); // the layout shows it in to-do mode
    made.canvas = new TodoCanvas(*this, made.wrap);
    made.canvas->setObjectName(QLatin1String(part::TODO_LIST));
    made.canvas->installEventFilter(this);
    made.entry = new TodoEntry(made.wrap);
    made.entry->setObjectName(QLatin1String(part::TODO_ENTRY));
    connect(made.entry, &TodoEntry::focus_entered, this, &NoteWindow::_on_entry_focus_in);
    connect(made.entry, &TodoEntry::focus_left, this, &NoteWindow::_on_entry_focus_out);
    made.entry->installEventFilter(this);
    made.entry->setFocusPolicy(Qt::ClickFocus);
    made.entry->setAccessibleName(QStringLiteral("添加待办"));
    install_entry_accessible(*made.entry);
    connect(made.entry, &QLineEdit::returnPressed, this, &NoteWindow::_add_todo);
    _todo_part = made;

    // Fonts before text: the prompt is laid out once, in the note's own font.
    _style_todo();
    made.entry->setText(QString::fromUtf8(TodoEntry::PROMPT));
    _colour_entry_text();
    return *_todo_part;
}

bool NoteWindow::_first_layout_pending() const {
    return _first_layout->isActive();
}

NoteWindow::OwnedWindow::~OwnedWindow() {
    delete window.data();
}

void NoteWindow::_fill_text(const QString& body) {
    if (_long_body) {
        _long_body->fill(body);
        return;
    }
    auto* editor = static_cast<BodyEditor*>(_body_editor);
    QTextDocument* doc = _body_document;
    // Loading is no edit: the note starts with an empty undo history and a clear flag.
    doc->setUndoRedoEnabled(false);
    editor->fill(body);
    _set_paragraph_spacing();
    doc->setUndoRedoEnabled(true);
    doc->clearUndoRedoStacks();
    doc->setModified(false);
}

template <class Editor> void NoteWindow::_bind_body_editor(Editor* editor) {
    connect(editor, &Editor::focus_changed, this, &NoteWindow::_set_focus_ring);
    connect(editor, &Editor::key_released, this, [this] {
        if (_live)
            _schedule_save();
    });
}

void NoteWindow::_set_paragraph_spacing() {
    // Space above and below each paragraph only; wrapped lines of one paragraph stay
    // tight. New paragraphs take the format of the one they are split from.
    QTextBlockFormat spacing;
    spacing.setTopMargin(2);
    spacing.setBottomMargin(4);
    QTextCursor cursor(_body_document);
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(spacing);
}

void NoteWindow::_on_text_modified() {
    QTextDocument* doc = _body_document;
    if (!doc->isModified())
        return;
    doc->setModified(false); // so that the next edit raises the notification again
    if (_long_body && _long_body->filling())
        return; // loading, no edit
    _mark_changed();
    _schedule_save();
    announce_note_changes(*this);
}

void NoteWindow::_schedule_save() {
    _host.schedule_save(_id, [this] { _collect_text(); });
}

void NoteWindow::_mark_changed() {
    _record[CHANGED_KEY] = changed_stamp(_host.now());
}

void NoteWindow::_collect_text() {
    // The raw text keeps no-break spaces as typed; both kinds of line break the editor
    // makes are stored as line feeds.
    if (_long_body && _long_body->filling())
        return; // read-only until it is all in: the record holds the text
    QString body = _body_document->toRawText();
    body.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    body.replace(QChar::LineSeparator, QLatin1Char('\n'));
    set_record_string(_record, "text", body.toStdString());
}

void NoteWindow::save() {
    _collect_text();
    _host.persist();
    announce_note_changes(*this);
}

void NoteWindow::destroy() {
    if (!_window || !_live)
        return;
    _live = false;
    if (_menu)
        _menu->close();
    _first_layout->stop();
    _pointer.stop();
    _window->hide();
    // Deferred: a note is closed from inside the handler of its own card surface.
    _body_editor->deleteLater();
    if (_todo_part)
        _todo_part->wrap->deleteLater();
    _surface->deleteLater();
    _window->deleteLater();
    deleteLater();
}

void NoteWindow::bring_forward() {
    if (!_live)
        return;
    _window->setWindowState(_window->windowState() & ~Qt::WindowMinimized);
    platform::set_window_role(static_cast<std::uintptr_t>(_window->winId()),
                              platform::WindowRole::Note);
    show_painted_once(*_window);
    _window->raise();
    // A window manager may take a bare raise from an application that does not hold the
    // focus for stealing and refuse it; asked to activate the note on the user's click,
    // it raises it.
    _window->activateWindow();
    _rescue->rescue();
}

bool NoteWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!_live)
        return false;
    const QEvent::Type type = event->type();
    // Null while the to-do part is not built: no event comes from it then.
    QObject* const entry = _todo_part ? _todo_part->entry : nullptr;
    QObject* const list = _todo_part ? _todo_part->canvas : nullptr;
    if (type == QEvent::KeyPress &&
        (watched == _window || watched == _surface || watched == _body_editor || watched == entry ||
         watched == list)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain =
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab))
            return _on_tab(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        if (_on_find_key(key))
            return true;
        if (watched == _surface)
            return _on_control_key(key);
    }
    if (watched == _window) {
        if (type == QEvent::Resize) {
            _surface->setGeometry(_window->rect());
            _on_configure();
        } else if (type == QEvent::Close) {
            // A note leaves only through its own close button, which also drops its record.
            event->ignore();
            return true;
        }
    } else if (watched == _surface) {
        if (type == QEvent::Paint)
            _start.card_painted();
        else if (type == QEvent::FocusOut)
            _set_focus_control(std::nullopt);
    }
    return false;
}

} // namespace pindrel
