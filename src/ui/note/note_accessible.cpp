/*
 * Builds what screen readers see of the program, of a note's window and of the to-do input line.
 * One factory picks the interface for an object, and the install functions put it in place for the
 * application, a window or an entry. A note's window carries its note in a dynamic property,
 * through which its interface reads name, pin and mode afresh at every query. For announcements it
 * compares a new snapshot with the last one and sends events for the differences alone. The input
 * line's interface passes its text queries through one test for the prompt, so that the prompt
 * counts as no text.
 */
#include "ui/note/note_accessible.h"

#include "core/store/closed_notes.h"
#include "core/store/record_fields.h"
#include "ui/menu/accessible_install.h"
#include "ui/note/card_accessible.h"
#include "ui/note/card_surface.h"
#include "ui/note/note_parts.h"
#include "ui/note/note_window.h"
#include "ui/note/todo_entry.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QTextEdit>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace pindrel {

namespace {

// The dynamic property of a note's window that names its note.
constexpr const char* NOTE_PROPERTY = "pindrel_note";

// A record that is no object, or whose list is missing or no array, counts as zero items.
std::size_t item_count(const Json& record) {
    const auto it = record.is_object() ? record.find("todos") : record.end();
    return it != record.end() && it->is_array() ? it->size() : 0;
}

class NoteAccessible : public QAccessibleWidget {
public:
    // The first snapshot is the baseline for announce(): what the note already shows at this point
    // is not told as a change.
    explicit NoteAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {
        _seen = snapshot();
    }

    // Null when the widget is gone or its property holds no note, so callers check before they use
    // it.
    NoteWindow* note() const {
        QObject* held = widget() ? widget()->property(NOTE_PROPERTY).value<QObject*>() : nullptr;
        return dynamic_cast<NoteWindow*>(held);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return QString::fromStdString(name());
        return QAccessibleWidget::text(t);
    }

    // A reader walking the note finds the to-do area in a text note too, hidden, as in a
    // note that has shown it: it is built for the first reader that asks.
    int childCount() const override {
        // Building comes before counting here and before the lookup in child(), so that an index
        // taken from the count fits the children found.
        build_children();
        return QAccessibleWidget::childCount();
    }
    QAccessibleInterface* child(int index) const override {
        build_children();
        return QAccessibleWidget::child(index);
    }

    void announce() {
        const Seen now = snapshot();
        NoteWindow* n = note();
        if (!n)
            return;
        // The name follows the typed text, so an edit to the first line that is not blank is
        // announced even before a save.
        if (now.name != _seen.name) {
            QAccessibleEvent event(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
        if (auto* surface =
                n->window() ? n->window()->findChild<QWidget*>(QLatin1String(part::CARD_SURFACE))
                            : nullptr) {
            if (now.pinned != _seen.pinned)
                announce_card_checked(*surface, {false, Button::pin});
            // A change of mode turns one segment off and the other on, so both are announced.
            if (now.mode != _seen.mode) {
                announce_card_checked(*surface, {true, Button::close, NoteMode::note});
                announce_card_checked(*surface, {true, Button::close, NoteMode::todo});
            }
        }
        // The new state becomes the baseline: a second call with nothing changed in between sends
        // no event.
        _seen = now;
    }

private:
    struct Seen {
        std::string name;
        bool pinned = true;
        std::string mode;
    };

    std::string name() const {
        const NoteWindow* n = note();
        if (!n)
            return {};
        // The body as typed: the record takes it in at the next save.
        const auto* editor =
            n->window() ? n->window()->findChild<QTextEdit*>(QLatin1String(part::BODY_EDITOR))
                        : nullptr;
        // The plain editor of a very long text is no QTextEdit, so the search finds nothing and
        // such a note is named from its record.
        const std::string body =
            editor ? editor->toPlainText().toStdString() : record_string(n->record(), "text", "");
        return note_window_name(record_key(n->record(), "mode", "note"), body,
                                item_count(n->record()));
    }

    // Not while the note is being built or torn down: its window may be half made.
    void build_children() const {
        if (NoteWindow* n = note(); n && n->live())
            n->todo_area();
    }

    Seen snapshot() const {
        const NoteWindow* n = note();
        if (!n)
            return {};
        return {name(), record_bool(n->record(), "pinned", true),
                record_key(n->record(), "mode", "note")};
    }

    Seen _seen;
};

// The program: only its windows on the screen. The hidden window that owns every note
// has a native window of its own once a note has one, and is nothing a user can reach.
class AppAccessible : public QAccessibleApplication {
public:
    int childCount() const override { return int(shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const QObjectList windows = shown();
        return index >= 0 && index < windows.size()
                   ? QAccessible::queryAccessibleInterface(windows[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? int(shown().indexOf(child->object())) : -1;
    }

private:
    // Gathered anew at each call, so an index holds only until a window is shown, hidden or
    // closed. Count, lookup and index search all use this list and thus number the windows alike.
    static QObjectList shown() {
        QObjectList out;
        for (QWindow* w : QGuiApplication::topLevelWindows()) {
            if (w->type() == Qt::Popup || w->type() == Qt::Desktop || !w->isVisible())
                continue;
            // For a widget's window the root's object is the widget, not the QWindow.
            // indexOfChild() compares with an interface's object, so the list must hold the same
            // kind.
            if (QAccessibleInterface* root = w->accessibleRoot(); root && root->object())
                out.append(root->object());
        }
        return out;
    }
};

// The to-do input line, whose prompt is what it holds while nothing is typed: the prompt
// is its description, and its text is what the user typed.
class EntryAccessible : public QAccessibleWidget,
                        public QAccessibleTextInterface,
                        public QAccessibleEditableTextInterface {
public:
    explicit EntryAccessible(TodoEntry* entry)
        : QAccessibleWidget(entry, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The result is a bare void pointer, so the cast must pick the right base here: with
        // several bases, each one lies at its own address within the object.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return typed();
        if (t == QAccessible::Description)
            return QString::fromUtf8(TodoEntry::PROMPT);
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (t == QAccessible::Value)
            entry()->setText(text);
        else
            QAccessibleWidget::setText(t, text);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The base class does not report a widget as editable, so it is added here.
        s.editable = true;
        s.focusable = true;
        return s;
    }

    // QAccessibleTextInterface, over what was typed.
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        // Qt's line edit gives a start and a length, a reader wants a start and an end: start 2
        // and length 3 become 2 and 5, the end lying one past the last selected character.
        if (index == 0 && !showing_prompt() && entry()->hasSelectedText()) {
            *start = entry()->selectionStart();
            *end = *start + entry()->selectionLength();
        }
    }
    int selectionCount() const override {
        return !showing_prompt() && entry()->hasSelectedText() ? 1 : 0;
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { entry()->deselect(); }
    void setSelection(int, int start, int end) override {
        if (!showing_prompt())
            entry()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return showing_prompt() ? 0 : entry()->cursorPosition(); }
    void setCursorPosition(int position) override {
        if (!showing_prompt())
            entry()->setCursorPosition(position);
    }
    QString text(int start, int end) const override { return typed().mid(start, end - start); }
    int characterCount() const override { return int(typed().size()); }
    QRect characterRect(int offset) const override {
        const QString t = typed();
        // The position after the last character has no rectangle either, as no character stands
        // there.
        if (offset < 0 || offset >= t.size())
            return {};
        const QFontMetrics fm(entry()->font());
        const int x = entry()->textMargins().left() + fm.horizontalAdvance(t.left(offset));
        // The line is centred in the field's height: 18 px of text in a field of 30 px starts 6 px
        // down.
        const QPoint at = entry()->mapToGlobal(QPoint(x, (entry()->height() - fm.height()) / 2));
        return QRect(at, QSize(fm.horizontalAdvance(t.at(offset)), fm.height()));
    }
    int offsetAtPoint(const QPoint& point) const override {
        // The point comes in screen pixels and is mapped into the field first; over the prompt
        // there is no character to hit, hence -1.
        return showing_prompt() ? -1 : entry()->cursorPositionAt(entry()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int end) override { setCursorPosition(end); }
    // The whole text is one run without attributes.
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

    // QAccessibleEditableTextInterface: the prompt makes way for what is put in.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    // Deleting and inserting come through here too, as an empty replacement and an empty range.
    // Starting from typed() means that text put in over the prompt replaces it instead of joining
    // it.
    void replaceText(int start, int end, const QString& text) override {
        QString t = typed();
        start = std::clamp(start, 0, int(t.size()));
        // Clamped from the new start, so a reversed range turns into an insertion: 6 to 2 in a
        // text of four characters becomes 4 to 4 and appends.
        end = std::clamp(end, start, int(t.size()));
        t.replace(start, end - start, text);
        // Setting the whole line also moves the cursor to its end and drops the selection and the
        // undo history.
        entry()->setText(t);
    }

private:
    QLineEdit* entry() const { return static_cast<QLineEdit*>(widget()); }
    // With the focus in the field, the same words count as typed by the user.
    bool showing_prompt() const {
        return !entry()->hasFocus() && entry()->text() == QString::fromUtf8(TodoEntry::PROMPT);
    }
    QString typed() const { return showing_prompt() ? QString() : entry()->text(); }
};

// Qt asks with a class name as key and may ask again with the names of base classes. Null means
// the object is not ours, and Qt looks further.
QAccessibleInterface* note_factory(const QString& key, QObject* object) {
    if (key == QLatin1String(TodoEntry::staticMetaObject.className()))
        return new EntryAccessible(static_cast<TodoEntry*>(object));
    if (object == qApp && key == QLatin1String(object->metaObject()->className()))
        return new AppAccessible;
    auto* window = qobject_cast<QWidget*>(object);
    // A note's window is known by its property, not its class, so the key plays no part here.
    if (window && window->isWindow() && window->property(NOTE_PROPERTY).isValid())
        return new NoteAccessible(window);
    return nullptr;
}

} // namespace

std::string note_window_name(const std::string& mode, const std::string& text, std::size_t items) {
    if (mode == "todo")
        return todo_count_label(items);
    const std::string line = first_line_label(text);
    return line.empty() ? "便条" : line;
}

void install_note_accessible(QWidget& window, NoteWindow& note) {
    use_own_accessible<AppAccessible>(note_factory, qApp);
    // Set before the window's interface is installed: the factory knows the window by this
    // property, and the interface's first snapshot reaches the note through it.
    window.setProperty(NOTE_PROPERTY, QVariant::fromValue(static_cast<QObject*>(&note)));
    use_own_accessible<NoteAccessible>(note_factory, &window);
}

void install_entry_accessible(TodoEntry& entry) {
    use_own_accessible<EntryAccessible>(note_factory, &entry);
}

void announce_note_changes(NoteWindow& note) {
    // Changes made while no reader listens are not recorded; the next announcement compares with
    // the older snapshot, so a pin taken off and put back in between goes untold.
    if (!QAccessible::isActive() || !note.window())
        return;
    // The window may answer with an interface of another class; then nothing is announced.
    if (auto* iface =
            dynamic_cast<NoteAccessible*>(QAccessible::queryAccessibleInterface(note.window())))
        iface->announce();
}

} // namespace pindrel
