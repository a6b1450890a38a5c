/*
 * Shows open, stored and recently closed notes in one searchable window, and opens, reopens or
 * closes the selected one. refresh() collects them from the host into _sources and, in the same
 * order, _listed; _filter() runs the query over _listed and fills _rows, _keys and the model's
 * names, which share their row numbers. A row leads back to its note through its `source` index.
 * RowDelegate asks row_state() what a row shows and paints the image of it. The sources hold plain
 * pointers to windows and records, so refresh() has to run again when the notes change.
 */
#include "ui/list/notes_list.h"

#include "core/store/changed_time.h"
#include "core/store/notes_store.h"
#include "render/card/note_look.h"
#include "render/draw/qt_colour.h"
#include "ui/list/notes_list_host.h"
#include "ui/note/note_host.h"
#include "ui/note/note_window.h"

#include <QAbstractListModel>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace pindrel {

namespace {

constexpr int ROW_SOURCE = Qt::UserRole; // the row's index into rows()

// Paints each row as the list renderer draws it.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(const NotesList& list, QObject* parent)
        : QStyledItemDelegate(parent), _list(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), list_row_height(1.0)};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const int row = index.data(ROW_SOURCE).toInt();
        const bool selected = option.state & QStyle::State_Selected;
        const double dpr = painter->device()->devicePixelRatioF();
        ListRowState state = _list.row_state(row, selected, option.rect.width(), dpr);
        // While the user types, the focus is in the search field and not in the view, so an active
        // list window counts as focus too and the selected row keeps its focused look.
        state.focused = selected && (option.state & QStyle::State_HasFocus ||
                                     _list.view()->hasFocus() || _list.isActiveWindow());
        painter->drawImage(option.rect.topLeft(), image_of(state));
    }

private:
    // The last rows drawn, by what they show: a row that scrolls back into view or
    // comes back as the query is shortened is not drawn again.
    const QImage& image_of(const ListRowState& state) const {
        for (auto it = _cache.begin(); it != _cache.end(); ++it)
            if (it->first == state) {
                // With A, B, C kept and C asked for, the order becomes C, A, B. The order of use
                // is what decides which image goes when the cache is full.
                std::rotate(_cache.begin(), it, it + 1); // to the front: used last
                return _cache.front().second;
            }
        // At 64 images the one at the back, unused for longest, makes room before the new one goes
        // in front.
        if (_cache.size() >= KEPT_ROWS)
            _cache.pop_back();
        _cache.emplace(_cache.begin(), state, render_list_row(state));
        return _cache.front().second;
    }

    static constexpr std::size_t KEPT_ROWS = 64;
    const NotesList& _list;
    // Used last comes first. Mutable because Qt's paint() is const, yet has to store what it drew.
    mutable std::vector<std::pair<ListRowState, QImage>> _cache;
};

constexpr const char* WINDOW_NAME = "notes_list";

// Readers are shown the list as a window (an AT-SPI frame), as the notes are, rather than
// as the plain panel Qt makes of a QWidget.
QAccessibleInterface* window_accessible(const QString&, QObject* object) {
    if (object && object->isWidgetType() && object->objectName() == QLatin1String(WINDOW_NAME))
        if (auto* widget = static_cast<QWidget*>(object); widget->isWindow())
            return new QAccessibleWidget(widget, QAccessible::Window);
    // Null means this factory has nothing for the object, and Qt goes on to its other ways of
    // making an interface.
    return nullptr;
}

} // namespace

// The rows as Qt's view and screen readers see them: each named by what it shows.
class NotesList::RowsModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent) const override {
        // A flat list has no children: asked about the rows under a row, it must answer 0, or a
        // view or screen reader could take it for a tree.
        return parent.isValid() ? 0 : static_cast<int>(_names.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(_names.size()))
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return _names[static_cast<std::size_t>(index.row())];
        if (role == ROW_SOURCE)
            return index.row();
        return {};
    }
    // One reset per key typed: the view reads only the rows it shows.
    void set_names(std::vector<QString> names) {
        // A reset makes the view forget its current row and selection. _filter() therefore reads
        // the old selection before calling this and selects again afterwards.
        beginResetModel();
        _names = std::move(names);
        endResetModel();
    }

private:
    std::vector<QString> _names;
};

namespace {

QString when_of(const NoteRecord& record, const QDateTime& now) {
    // A record without a known time of change gives an empty string, which the caller building the
    // row's name leaves out.
    const std::optional<long long> at = changed_instant(record);
    return at ? when_label(QDateTime::fromSecsSinceEpoch(*at, Qt::UTC), now) : QString();
}

} // namespace

NotesList::NotesList(NotesListHost& list_host, NoteHost& note_host)
    // Above the notes, which stay on top of other windows unless unpinned.
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint), _list_host(list_host),
      _note_host(note_host) {
    // Qt keeps accessibility factories for the whole process, so the static makes sure that a
    // second list does not install the same one again.
    static const bool factory = [] {
        QAccessible::installFactory(window_accessible);
        return true;
    }();
    (void)factory;
    // window_accessible() knows the list by this name; under another one it would no longer be
    // reported as a window.
    setObjectName(QLatin1String(WINDOW_NAME));
    setWindowTitle(QStringLiteral("便条列表"));
    resize(400, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    _field = new QLineEdit(this);
    _field->setObjectName(QStringLiteral("notes_list_field"));
    _field->setPlaceholderText(QStringLiteral("搜索便条"));
    _field->setAccessibleName(QStringLiteral("搜索便条"));
    _field->setClearButtonEnabled(false);
    layout->addWidget(_field);
    _view = new QListView(this);
    _model = new RowsModel(_view);
    _view->setModel(_model);
    _view->setObjectName(QStringLiteral("notes_list_rows"));
    _view->setAccessibleName(QStringLiteral("便条"));
    _view->setFrameShape(QFrame::NoFrame);
    _view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one row and take the rest to be alike. This holds because the
    // delegate's sizeHint() gives one height whatever the index; rows of differing heights would
    // need it turned off.
    _view->setUniformItemSizes(true);
    _view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The view does not own its delegate. Here the delegate, like the model, is a child of the
    // view and is deleted with it.
    _view->setItemDelegate(new RowDelegate(*this, _view));
    layout->addWidget(_view, 1);
    setTabOrder(_field, _view);

    connect(_field, &QLineEdit::textChanged, this, [this] { _filter(); });
    // The press has already made the clicked row current and selected, so open_selected() finds it
    // without being given the index.
    connect(_view, &QListView::clicked, this, [this] { open_selected(); });
    // Both widgets are watched so that _on_key() sees a key press before the field or the view
    // acts on it.
    _field->installEventFilter(this);
    _view->installEventFilter(this);
}

NotesList::~NotesList() = default;

void NotesList::_apply_look() {
    const LookSettings settings = look_settings(_note_host);
    // Must be joined just as in event(), which compares the settings of the moment with this key
    // to see whether the look has changed.
    _look_key = settings.style + '\n' + settings.colour + '\n' + settings.font;
    const Style& style = style_or_default(settings.style);
    // Rows are drawn from this palette and the font below through row_state(), while the Qt
    // palette that follows colours the window, the view's ground and the field.
    _pal = style.find_palette(palette_key_or_first(style, settings.colour));
    _font_family = font_family_of(settings, style);
    const Palette& p = *_pal;
    QPalette qp = palette();
    qp.setColor(QPalette::Window, qcolor(p.bg_top));
    qp.setColor(QPalette::Base, qcolor(p.bg_top));
    qp.setColor(QPalette::Text, qcolor(p.fg));
    qp.setColor(QPalette::WindowText, qcolor(p.fg));
    qp.setColor(QPalette::PlaceholderText, qcolor(p.dim));
    qp.setColor(QPalette::Highlight, qcolor(p.accent));
    qp.setColor(QPalette::HighlightedText, qcolor(p.accent_fg));
    setPalette(qp);
    setAutoFillBackground(true);
    QFont font(QString::fromStdString(_font_family));
    font.setPixelSize(15);
    _field->setFont(font);
    // The field differs from the window only in its ground, so it starts from the same palette and
    // changes that one colour.
    QPalette fp = qp;
    fp.setColor(QPalette::Base, qcolor(p.entry));
    _field->setPalette(fp);
    _field->setMinimumHeight(34);
}

void NotesList::open_list() {
    // Look and rows are brought up to date before the window is shown, so that it does not first
    // appear with old contents.
    _apply_look();
    refresh();
    // Only the minimized flag is taken off; other states, such as maximized, stay as they were.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // Where the user is looking: the middle of the screen under the pointer, each time it
    // opens anew, so that it is never left on a screen that has gone.
    if (!isVisible()) {
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        // screenAt() gives null when the pointer is on no screen. The primary screen can be null
        // as well, in which case the window keeps its geometry.
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            // The size is cut to the free area first: 400 by 520 on a free area 480 high becomes
            // 400 by 480. Centring it uncut would push its top and bottom out of the area.
            QRect at(QPoint(), size().boundedTo(screen->availableGeometry().size()));
            at.moveCenter(screen->availableGeometry().center());
            setGeometry(at);
        }
    }
    show();
    raise();
    activateWindow();
    _field->setFocus(Qt::OtherFocusReason);
    // The last query stays and still filters the rows, but the first key typed replaces it.
    _field->selectAll();
}

bool NotesList::row_is_open(int row) const {
    // Takes any number, also the -1 that selected_row() gives for none. Stored and closed notes
    // have no window and so do not count as open.
    return row >= 0 && static_cast<std::size_t>(row) < _rows.size() &&
           _sources[_rows[static_cast<std::size_t>(row)].source].window != nullptr;
}

int NotesList::row_count() const {
    return _model->rowCount(QModelIndex());
}

QString NotesList::row_name(int row) const {
    return _model->index(row, 0).data().toString();
}

int NotesList::selected_row() const {
    const QModelIndex at = _view->currentIndex();
    // The view can have a current row that is not selected, so both are checked; -1 stands for no
    // selection.
    return at.isValid() && _view->selectionModel()->isSelected(at) ? at.row() : -1;
}

void NotesList::_select(int row) {
    // Rows out of range are ignored. Callers count on this: _filter() passes -1 for an empty list,
    // and close_selected() passes -1 when its row was the only one.
    if (row >= 0 && row < row_count())
        _view->setCurrentIndex(_model->index(row, 0));
}

void NotesList::refresh() {
    // Rows are drawn through _pal, so a refresh that comes before the list was ever opened has to
    // set it first.
    if (!_pal)
        _apply_look();
    _sources.clear();
    _listed.clear();
    for (NoteWindow* window : _list_host.open_notes()) {
        // Done before the record is listed, so that the search also finds words typed a moment
        // ago.
        window->collect_text(); // what it shows, saved or not
        _sources.push_back({window, false, 0, &window->record()});
    }
    for (const NoteRecord* record : _list_host.stored_notes())
        _sources.push_back({nullptr, false, 0, record});
    const std::deque<ClosedNote>& closed = _list_host.closed_entries();
    for (std::size_t i = 0; i < closed.size(); ++i)
        _sources.push_back({nullptr, true, i, &closed[i].record});
    // Built only from the finished _sources and in its order: entry i of both is the same note.
    // list_notes() is given _listed, but the `source` of its rows is used as an index into
    // _sources, so the two must never differ in order or length.
    for (const Source& s : _sources)
        _listed.push_back({s.record, !s.closed});
    _filter();
}

void NotesList::_filter() {
    // The selected note by what it is, not where it stood; read from the keys, since a
    // closed note's record may be gone from 最近关闭 by now.
    std::optional<std::pair<bool, long long>> was;
    // When refresh() calls, _sources is already new while _rows is still old, so the old rows can
    // no longer be followed to their notes. _keys holds plain values and still fits the old row
    // numbers.
    if (const int row = selected_row(); row >= 0 && static_cast<std::size_t>(row) < _keys.size())
        was = _keys[static_cast<std::size_t>(row)];
    _rows = list_notes(_listed, NoteQuery(_field->text().toStdString()));
    _keys.clear();

    const QDateTime now = _note_host.now();
    std::vector<QString> names;
    names.reserve(_rows.size());
    // Without an earlier selection, or when that note no longer matches, the first row is
    // selected, so Enter in the field opens the first match.
    int select = _rows.empty() ? -1 : 0;
    for (const ListRow& row : _rows) {
        const Source& s = _sources[row.source];
        // What a screen reader reads of the row.
        QString name = QString::fromStdString(row.title);
        if (!row.detail.empty())
            name += QStringLiteral("，") + QString::fromStdString(row.detail);
        if (s.closed)
            name += QStringLiteral("，") + QString::fromUtf8(CLOSED_MARK);
        if (const QString when = when_of(*s.record, now); !when.isEmpty())
            name += QStringLiteral("，") + when;
        names.push_back(std::move(name));
        // The first half is true for open and stored notes alike, so a note keeps its selection
        // when it goes from stored to open. A closed note has false there and is told apart even
        // from a note with the same id.
        _keys.emplace_back(!s.closed, record_id(*s.record));
        // With keys (true, 7), (true, 9), (false, 4) and (true, 9) selected before, row 1 is
        // selected again. An empty `was` equals no key, which leaves the first row.
        if (was == _keys.back())
            select = static_cast<int>(_keys.size()) - 1;
    }
    _model->set_names(std::move(names));
    _select(select);
}

ListRowState NotesList::row_state(int row, bool selected, int w, double dpr) const {
    // at() throws for a row outside _rows, so a caller has to pass a row of the present list.
    const ListRow& r = _rows.at(static_cast<std::size_t>(row));
    const Source& s = _sources[r.source];
    ListRowState state;
    state.title = QString::fromStdString(r.title);
    // QString counts UTF-16 units while the row's own text is UTF-8: 便 is three bytes there but
    // one unit here. The marks are therefore converted along with the text.
    state.title_marks = utf16_marks(r.title, r.title_marks);
    state.detail = QString::fromStdString(r.detail);
    state.detail_marks = utf16_marks(r.detail, r.detail_marks);
    state.when = when_of(*s.record, _note_host.now());
    state.closed = s.closed;
    state.selected = selected;
    // Two looks meet in a row: the note's own palette and decor come from its record, while the
    // row around them uses the list's _pal and font.
    const NoteLook look = look_of(look_settings(_note_host), *s.record);
    state.note_palette = look.palette;
    state.note_decor = look.style->decor;
    state.pal = _pal;
    state.font_family = _font_family;
    state.w = w;
    state.dpr = dpr;
    return state;
}

NoteWindow* NotesList::open_selected() {
    const int row = selected_row();
    if (row < 0)
        return nullptr;
    // Copies, not references: should a call into the host lead to refresh(), _rows and _sources
    // would be replaced and references into them would dangle.
    const ListRow r = _rows[static_cast<std::size_t>(row)];
    const Source s = _sources[r.source];
    // An open note is used as it is, a closed one is reopened by its place among the closed notes,
    // and a stored one is opened by its id.
    NoteWindow* window = s.window   ? s.window
                         : s.closed ? _list_host.reopen_closed(s.closed_index)
                                    : _list_host.open_stored(record_id(*s.record));
    // When the host gives no window, the list stays on screen with its selection.
    if (!window)
        return nullptr;
    // The list lies above the notes and would cover the one just found, so it goes first.
    hide();
    window->show_found(r.text_match);
    return window;
}

void NotesList::close_selected() {
    const int row = selected_row();
    // Only a note with a window can be closed here; on a stored or closed row the call does
    // nothing.
    if (row < 0 || !row_is_open(row))
        return;
    NoteWindow* window = _sources[_rows[static_cast<std::size_t>(row)].source].window;
    // The row that takes its place is selected next: the one below, or above at the end.
    _select(row + 1 < row_count() ? row + 1 : row - 1);
    // The selection has to move before this, because refresh() finds the newly selected note again
    // by its key. With rows 0 to 2, closing row 2 selects row 1, and closing row 0 selects row 1
    // as well, which may then stand elsewhere in the new list.
    _note_host.close_note(window);
    refresh();
}

// True means the key is used up and does not reach the watched widget; false lets the field or the
// view handle it as usual.
bool NotesList::_on_key(QObject* watched, const QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Escape:
        hide();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        open_selected();
        return true;
    case Qt::Key_Delete:
        if (watched != _view)
            return false; // in the field it deletes what is typed
        close_selected();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (watched == _field) {
            // The field keeps the focus: moving through the rows while typing.
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
            // The copy passes through this same filter, now with the view as `watched`. There
            // these keys return false, so the view moves its selection and the key is not sent
            // round again.
            QApplication::sendEvent(_view, &copy);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool NotesList::event(QEvent* event) {
    // A look chosen in a note's menu meanwhile shows as the user comes back to the list.
    if (event->type() == QEvent::WindowActivate) {
        const LookSettings settings = look_settings(_note_host);
        // Activation happens often, so the look is applied again only when the joined settings
        // differ from those last used.
        if (settings.style + '\n' + settings.colour + '\n' + settings.font != _look_key) {
            _apply_look();
            // The delegate draws the rows from row_state(), so the visible ones are asked to
            // repaint with the new look.
            _view->viewport()->update();
        }
    }
    return QWidget::event(event);
}

bool NotesList::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses are taken; releases and other events go on to the widgets untouched.
    if ((watched == _field || watched == _view) && event->type() == QEvent::KeyPress)
        return _on_key(watched, static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

} // namespace pindrel
