// Construction, saving of typed text and tearing down of a note window.
#include "ui/note/note_window.h"

#include "core/os/window_attrs.h"
#include "core/store/record_fields.h"
#include "ui/menu/scale_watch.h"
#include "ui/menu/see_through.h"
#include "ui/note/card_surface.h"
#include "ui/note/note_accessible.h"
#include "ui/note/note_host.h"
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

NoteWindow::NoteWindow(NoteHost& app_, long long id, NoteRecord& record)
    : QObject(app_.owner_window()), app(app_), note_id(id), data(record),
      _pointer([this] { _layout(); }), _backdrop([this] {
          // The capture leaves out every window of the program, this one too.
          std::vector<std::uintptr_t> own = app.own_window_ids();
          own.push_back(static_cast<std::uintptr_t>(win->winId()));
          return own;
      }) {
    // A note that cannot be built leaves its record exactly as it was read. Building
    // writes "color" alone, so only that is kept, not a copy of a list of any length.
    const std::optional<Json> whole_as_read = data.is_object() ? std::nullopt : std::optional(data);
    const auto colour_at = data.is_object() ? data.find("color") : data.end();
    const std::optional<Json> colour_as_read =
        data.is_object() && colour_at != data.end() ? std::optional(*colour_at) : std::nullopt;
    try {
        const NoteLook look = look_of(app, data);
        style_key = look.style_key;
        style = look.style;
        data["color"] = look.colour;
        pal = look.pal;

        text_bg = pal->bg_top;

        Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint;
        if (record_bool(data, "pinned", true))
            flags |= Qt::WindowStaysOnTopHint;
        win = new QWidget(app.owner_window(), flags);
        _owned_window.window = win;
        install_note_accessible(*win, *this);
        win->setAutoFillBackground(true);
        win->setFocusPolicy(Qt::NoFocus);
        win->installEventFilter(this);
        SeeThrough::prepare(*win);
        _apply_alpha();

        canvas = new CardSurface(win);
        _card.emplace(*win, *canvas, [this](const CardState& state) {
            return app.take_card_ahead(note_id, state);
        });
        connect(canvas, &CardSurface::primary_pressed, this, &NoteWindow::on_click);
        connect(canvas, &CardSurface::secondary_pressed, this, &NoteWindow::open_menu_at);
        connect(canvas, &CardSurface::dragged, this, &NoteWindow::on_drag);
        connect(canvas, &CardSurface::released, this, &NoteWindow::on_release);
        connect(canvas, &CardSurface::moved, this, &NoteWindow::on_motion);
        connect(canvas, &CardSurface::left, this, [this] { set_hover(std::nullopt); });
        canvas->installEventFilter(this);
        // The keyboard's way to the note menu, wherever the focus is in the note.
        for (const QKeySequence& keys :
             {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
            auto* shortcut = new QShortcut(keys, win);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, &NoteWindow::open_menu_at_button);
        }

        // The editor gives its document the font it inherits as it is made: the note's own,
        // so that the text is never laid out in another. Only the toolkit's first lay-out of
        // the empty document, inside the construction, is in the application's font.
        win->setFont(widget_font(body_px() * ui_scale()));
        text = new QTextEdit(win);
        text->setFrameShape(QFrame::NoFrame);
        text->setAttribute(Qt::WA_MacShowFocusRect, false);
        text->setAcceptRichText(false);
        text->setLineWrapMode(QTextEdit::WidgetWidth);
        text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text->document()->setDocumentMargin(2);
        text->document()->setUndoRedoEnabled(true);
        text->installEventFilter(this);
        // The body editor and the input line take the focus from a click only: the toolkit
        // would otherwise hand it to them whenever the window is activated, which shows the
        // focus ring and takes the prompt away from a note that was only opened or dragged.
        text->setFocusPolicy(Qt::ClickFocus);
        text->setAccessibleName(QStringLiteral("便条内容"));

        _sync_widgets();
        // A text note shows no to-do widgets: it builds them when they are first needed.
        if (mode_of(data) == NoteMode::todo)
            _todo();

        _fill_text(QString::fromStdString(record_string(data, "text", "")));
        // Bound after the filling, which the editor reports as changes of its own.
        connect(text->document(), &QTextDocument::modificationChanged, this,
                [this](bool) { on_text_modified(); });

        _layout();

        // No larger than its screen, and with a header the pointer can grab; the record
        // keeps what it holds until the user moves or resizes the note.
        const QRect at = opening_window_rect(data, id);
        win->resize(at.size());
        win->move(at.topLeft());
        _rescue = new ScreenRescue(win, HEADER_H, this); // for screens that change later

        // As in web browsers: the note closed last comes back.
        auto* reopen = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), win);
        reopen->setContext(Qt::WindowShortcut);
        connect(reopen, &QShortcut::activated, this, [this] { app.reopen_last_closed(); });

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
        platform::set_window_role(static_cast<std::uintptr_t>(win->winId()),
                                  platform::WindowRole::Note);
        // Another screen or a new scale: card and list are drawn again at once.
        new ScaleWatch(
            *win,
            [this] {
                if (!_live)
                    return;
                _layout();
                if (_todo_part)
                    _todo_part->canvas->redraw();
            },
            this);
        // Its size arrives with the show and lays the note out at that size.
        show_painted_once(*win);
        _first_layout->start();
        new RestingPixels(*win, this);
    } catch (...) {
        _live = false;
        if (whole_as_read)
            data = *whole_as_read;
        else if (colour_as_read)
            data["color"] = *colour_as_read;
        else
            data.erase("color");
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
    TodoPart part;
    part.wrap = new QWidget(win);
    part.wrap->setAutoFillBackground(true);
    part.wrap->hide(); // the layout shows it in to-do mode
    part.canvas = new TodoCanvas(*this, part.wrap);
    part.canvas->installEventFilter(this);
    part.entry = new TodoEntry(part.wrap);
    part.entry->installEventFilter(this);
    part.entry->setFocusPolicy(Qt::ClickFocus);
    part.entry->setAccessibleName(QStringLiteral("添加待办"));
    install_entry_accessible(*part.entry);
    connect(part.entry, &QLineEdit::returnPressed, this, &NoteWindow::add_todo);
    _todo_part = part;

    // Fonts before text: the prompt is laid out once, in the note's own font.
    _style_todo();
    part.entry->setText(QString::fromUtf8(TODO_PROMPT));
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
    QTextDocument* doc = text->document();
    // Loading is no edit: the note starts with an empty undo history and a clear flag.
    doc->setUndoRedoEnabled(false);
    text->setPlainText(body);
    _set_paragraph_spacing();
    doc->setUndoRedoEnabled(true);
    doc->clearUndoRedoStacks();
    doc->setModified(false);
}

void NoteWindow::_set_paragraph_spacing() {
    // Space above and below each paragraph only; wrapped lines of one paragraph stay
    // tight. New paragraphs take the format of the one they are split from.
    QTextBlockFormat spacing;
    spacing.setTopMargin(2);
    spacing.setBottomMargin(4);
    QTextCursor cursor(text->document());
    cursor.select(QTextCursor::Document);
    cursor.mergeBlockFormat(spacing);
}

void NoteWindow::on_text_modified() {
    QTextDocument* doc = text->document();
    if (!doc->isModified())
        return;
    doc->setModified(false); // so that the next edit raises the notification again
    schedule_save();
    announce_note_changes(*this);
}

void NoteWindow::schedule_save() {
    app.schedule_save(note_id, [this] { _collect_text(); });
}

void NoteWindow::_collect_text() {
    // The raw text keeps no-break spaces as typed; both kinds of line break the editor
    // makes are stored as line feeds.
    QString body = text->document()->toRawText();
    body.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    body.replace(QChar::LineSeparator, QLatin1Char('\n'));
    data["text"] = body.toStdString();
}

void NoteWindow::save() {
    _collect_text();
    app.persist();
    announce_note_changes(*this);
}

void NoteWindow::destroy() {
    if (!win || !_live)
        return;
    _live = false;
    if (_menu)
        _menu->close();
    _first_layout->stop();
    _pointer.stop();
    win->hide();
    // Deferred: a note is closed from inside the handler of its own card surface.
    text->deleteLater();
    if (_todo_part)
        _todo_part->wrap->deleteLater();
    canvas->deleteLater();
    win->deleteLater();
    deleteLater();
}

void NoteWindow::bring_forward() {
    if (!_live)
        return;
    win->setWindowState(win->windowState() & ~Qt::WindowMinimized);
    platform::set_window_role(static_cast<std::uintptr_t>(win->winId()),
                              platform::WindowRole::Note);
    show_painted_once(*win);
    win->raise();
    // A window manager may take a bare raise from an application that does not hold the
    // focus for stealing and refuse it; asked to activate the note on the user's click,
    // it raises it.
    win->activateWindow();
    _rescue->rescue();
}

bool NoteWindow::eventFilter(QObject* watched, QEvent* event) {
    if (!_live)
        return false;
    const QEvent::Type type = event->type();
    // Null while the to-do part is not built: no event comes from it then.
    QObject* const entry = _todo_part ? _todo_part->entry : nullptr;
    QObject* const list = _todo_part ? _todo_part->canvas : nullptr;
    if (type == QEvent::KeyPress && (watched == win || watched == canvas || watched == text ||
                                     watched == entry || watched == list)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool plain =
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (plain && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab))
            return on_tab(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
        if (watched == canvas)
            return on_control_key(key);
    }
    if (watched == win) {
        if (type == QEvent::Resize) {
            canvas->setGeometry(win->rect());
            _on_configure();
        } else if (type == QEvent::Close) {
            // A note leaves only through its own close button, which also drops its record.
            event->ignore();
            return true;
        }
    } else if (watched == canvas) {
        if (type == QEvent::Paint)
            app.card_painted();
        else if (type == QEvent::FocusOut)
            set_focus_control(std::nullopt);
    } else if (watched == text) {
        if (type == QEvent::KeyRelease)
            schedule_save();
        else if (type == QEvent::FocusIn)
            set_focus(true);
        else if (type == QEvent::FocusOut)
            set_focus(false);
    } else if (watched == entry) {
        if (type == QEvent::FocusIn)
            on_todo_entry_focus_in();
        else if (type == QEvent::FocusOut)
            on_todo_entry_focus_out();
    }
    return false;
}

} // namespace pindrel
