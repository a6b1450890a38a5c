#include "ui/todo/todo_canvas.h"

#include "core/store/record_fields.h"
#include "render/draw/qt_colour.h"
#include "ui/todo/inline_editor.h"
#include "ui/todo/todo_accessible.h"
#include "ui/todo/todo_text.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pindrel {

TodoCanvas::TodoCanvas(TodoOwner& note, QWidget* parent)
    : QAbstractScrollArea(parent), _note(note) {
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(true);
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::ArrowCursor);
    set_background(qcolor(_note.list_background()));
    _finish_timer.setSingleShot(true);
    _finish_timer.setInterval(FOCUS_OUT_MS);
    connect(&_finish_timer, &QTimer::timeout, this, [this] { _finish_edit(_finishing); });
    install_todo_accessible(*this);
}

void TodoCanvas::set_background(const QColor& bg) {
    QPalette p = viewport()->palette();
    p.setColor(QPalette::Window, bg);
    p.setColor(QPalette::Base, bg);
    viewport()->setPalette(p);
    setPalette(p);
    viewport()->update();
}

// ---- the list and its keys ----------------------------------------------------------

Json* TodoCanvas::_todos() {
    Json& record = _note.list_record();
    if (!record.is_object())
        return nullptr;
    const auto it = record.find("todos");
    return it != record.end() && it->is_array() ? &*it : nullptr;
}

void TodoCanvas::_sync_keys() {
    // Every change made here keeps the keys in step. The note itself only appends new
    // items at the end, so whatever is beyond the known keys is new.
    const Json* todos = _todos();
    const std::size_t n = todos ? todos->size() : 0;
    if (_keys.size() > n)
        _keys.resize(n);
    while (_keys.size() < n)
        _keys.push_back(_next_key++);
}

const std::vector<TodoCanvas::RowKey>& TodoCanvas::keys() {
    _sync_keys();
    return _keys;
}

std::optional<std::size_t> TodoCanvas::_index_of(RowKey key) {
    _sync_keys();
    const auto it = std::find(_keys.begin(), _keys.end(), key);
    if (it == _keys.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - _keys.begin());
}

Json* TodoCanvas::item(RowKey key) {
    const auto index = _index_of(key);
    // An item that is no object shows as an empty row and takes no change.
    return index && (*_todos())[*index].is_object() ? &(*_todos())[*index] : nullptr;
}

void TodoCanvas::_remove(RowKey key) {
    const auto index = _index_of(key);
    if (!index)
        return;
    Json* todos = _todos();
    todos->erase(todos->begin() + static_cast<std::ptrdiff_t>(*index));
    _keys.erase(_keys.begin() + static_cast<std::ptrdiff_t>(*index));
}

// ---- drawing --------------------------------------------------------------------------

int TodoCanvas::view_top() const {
    return verticalScrollBar()->value();
}

RowState TodoCanvas::_base_row_state() const {
    RowState s;
    s.pal = &_note.palette();
    s.decor = _note.decor();
    s.font_family = _note.font_family();
    s.u = _note.ui_scale();
    s.row_px = _note.row_px();
    s.dpr = devicePixelRatioF();
    return s;
}

void TodoCanvas::_set_item(RowState& s, const Json& todo, int w, bool hover) {
    s.text = QString::fromStdString(record_string(todo, "text", ""));
    s.done = record_bool(todo, "done", false);
    s.w = w;
    s.hover = hover;
}

QImage TodoCanvas::_render_row(const Json& todo, int w, bool hover) const {
    RowState s = _base_row_state();
    _set_item(s, todo, w, hover);
    return pindrel::_render_row(s);
}

void TodoCanvas::_draw_row(RowKey key, const Json& todo, int y, int w) {
    RowInfo row;
    row.y = y;
    row.key = key;
    row.state = _row_base;
    _set_item(row.state, todo, w, _hover == key || (_cursor == key && hasFocus()));
    // A row that looks as it did keeps its image: the result is the same either way.
    const auto old = _last_rows.find(key);
    if (reuse_rows && old != _last_rows.end() && old->second.state == row.state) {
        row.img = std::move(old->second.img);
    } else {
        row.img = pindrel::_render_row(row.state);
        ++_rendered_rows;
    }
    _rows[key] = std::move(row);
}

std::pair<std::size_t, std::size_t> TodoCanvas::_rows_meeting(int y0, int y1) const {
    constexpr int step = ROW_H + ROW_GAP;
    const auto floor_div = [](int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    // Row i covers [row_top(i), row_top(i) + ROW_H).
    const int first = std::max(0, floor_div(y0 - FIRST_ROW_Y - ROW_H, step) + 1);
    const int end = std::max(0, floor_div(y1 - FIRST_ROW_Y - 1, step) + 1);
    const auto n = _order.size();
    return {std::min<std::size_t>(static_cast<std::size_t>(first), n),
            std::min<std::size_t>(static_cast<std::size_t>(end), n)};
}

void TodoCanvas::_ensure_row(std::size_t index, int w) {
    const RowKey key = _order[index];
    if (_rows.count(key) != 0)
        return;
    // The list may have changed since the last redraw, which is on its way.
    const Json* todos = _todos();
    const std::size_t at = _order_at[index];
    if (todos && at < todos->size() && (*todos)[at].is_object())
        _draw_row(key, (*todos)[at], row_top(index), w);
}

void TodoCanvas::_fill_rows() {
    // A page of rows on either side is drawn ahead, so a scroll finds them ready; rows
    // more than two pages away give their images up.
    const int h = std::max(1, viewport()->height());
    const int top = view_top();
    const auto [first, end] = _rows_meeting(top - h, top + 2 * h);
    for (std::size_t i = first; i < end; ++i)
        _ensure_row(i, _row_w);
    const int keep_top = top - 2 * h, keep_bottom = top + 3 * h;
    for (auto it = _rows.begin(); it != _rows.end();) {
        const int y = it->second.y;
        if (y + ROW_H <= keep_top || y >= keep_bottom)
            it = _rows.erase(it);
        else
            ++it;
    }
}

void TodoCanvas::redraw() {
    _sync_keys();
    // Every image is checked against the list as it is now; those that still fit are
    // taken over, and only rows near the view are drawn.
    _last_rows = std::move(_rows);
    _rows.clear();
    _order.clear();
    _order_at.clear();

    const int w = std::max(viewport()->width(), LEAST_W);
    const int h = viewport()->height();
    _row_w = w;
    _row_base = _base_row_state();

    if (const Json* todos = _todos()) {
        for (std::size_t i = 0; i < todos->size(); ++i) {
            // Something other than an item (a hand-edited file) is kept but not shown.
            if (!(*todos)[i].is_object())
                continue;
            _order.push_back(_keys[i]);
            _order_at.push_back(i);
        }
    }
    const int y = row_top(_order.size());

    _scrollable = y > h;
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(std::max(1, h));
    bar->setSingleStep(std::max(1, h / 10));
    bar->setRange(0, std::max(y, h) - h);
    _apply_scroll();
    _fill_rows();
    _last_rows.clear();
    _place_editor();
    viewport()->update();
    announce_todo_changes(*this);
}

void TodoCanvas::_apply_scroll() {
    if (!_scrollable)
        verticalScrollBar()->setValue(0);
}

void TodoCanvas::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    const QRect exposed = event->rect();
    const int top = view_top();
    const auto [first, end] = _rows_meeting(top + exposed.top(), top + exposed.bottom() + 1);
    for (std::size_t i = first; i < end; ++i) {
        _ensure_row(i, _row_w);
        const auto row = _rows.find(_order[i]);
        if (row != _rows.end())
            p.drawImage(QPoint(0, row->second.y - top), row->second.img);
    }
}

void TodoCanvas::scrollContentsBy(int, int) {
    _fill_rows();
    viewport()->update();
    _place_editor();
}

// ---- pointer --------------------------------------------------------------------------

std::optional<TodoCanvas::RowSlot> TodoCanvas::_todo_at(QPoint pos) const {
    const int y = pos.y() + view_top();
    // Both edges of a row count as on it.
    const auto [first, end] = _rows_meeting(y - 1, y + 1);
    for (std::size_t i = first; i < end; ++i) {
        const int top = row_top(i);
        if (top <= y && y <= top + ROW_H)
            return RowSlot{_order[i], i, top};
    }
    return std::nullopt;
}

std::optional<HitZone> TodoCanvas::_hit(QPoint pos, const RowSlot& row) const {
    const double u = _note.ui_scale();
    const double x = pos.x();
    const double y = pos.y() + view_top();
    const double cy = row.y + ROW_H / 2;
    const double w = viewport()->width();
    const bool on_line = std::abs(y - cy) <= 12 * u;
    if (std::abs(x - 26 * u) <= 12 * u && on_line)
        return HitZone::check;
    if (std::abs(x - (w - 26 * u)) <= 12 * u && on_line)
        return HitZone::del;
    if (8 <= x && x <= w - 8 && row.y <= y && y <= row.y + ROW_H)
        return HitZone::text;
    return std::nullopt;
}

void TodoCanvas::on_motion(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const std::optional<RowSlot> row = _todo_at(pos);
    std::optional<RowKey> key;
    std::optional<HitZone> zone;
    if (row) {
        key = row->key;
        zone = _hit(pos, *row);
    }
    set_hover(key);
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (zone) {
        switch (*zone) {
        case HitZone::check:
        case HitZone::del:
            shape = Qt::PointingHandCursor;
            break;
        case HitZone::text:
            shape = Qt::IBeamCursor;
            break;
        }
    }
    viewport()->setCursor(shape);
}

void TodoCanvas::set_hover(std::optional<RowKey> key) {
    if (key == _hover)
        return;
    _hover = key;
    redraw();
}

void TodoCanvas::on_wheel(QWheelEvent* event) {
    if (!_scrollable)
        return;
    QScrollBar* bar = verticalScrollBar();
    // Touchpads report the distance itself: the content follows the fingers.
    if (const QPoint pixels = event->pixelDelta(); !pixels.isNull()) {
        _wheel = {};
        bar->setValue(bar->value() - pixels.y());
        return;
    }
    const int delta = event->angleDelta().y();
    if (delta == 0)
        return;
    // Fine-grained wheels send a fraction of a step per event: the deltas add up, and a
    // step is taken each time the sum passes another multiple of the step. A turn the
    // other way starts a new sum, so no event scrolls against its own sign.
    if ((delta > 0) != (_wheel.sum > 0) || _wheel.sum == 0)
        _wheel = {};
    _wheel.sum += delta;
    const int units = -static_cast<int>(std::floor(_wheel.sum / double(WHEEL_STEP)));
    const int step = units - _wheel.units;
    _wheel.units = units;
    if (step != 0)
        bar->setValue(bar->value() + step * viewport()->height() / 10);
}

bool TodoCanvas::on_key(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    // The rows shown: something other than an item is kept in the list but never reached.
    // Read before any redraw below renews the rows.
    const std::vector<RowKey>& order = _order;
    const auto at = _cursor ? std::find(order.begin(), order.end(), *_cursor) : order.end();
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (order.empty())
            return true;
        const bool down = event->key() == Qt::Key_Down;
        std::size_t i = 0;
        if (at == order.end())
            i = down ? 0 : order.size() - 1;
        else if (down)
            i = std::min<std::size_t>(at - order.begin() + 1, order.size() - 1);
        else
            i = at == order.begin() ? 0 : at - order.begin() - 1;
        _cursor = order[i];
        redraw();
        // The cursor's row comes into view.
        QScrollBar* bar = verticalScrollBar();
        const int top = row_top(i), h = viewport()->height();
        if (top < view_top())
            bar->setValue(top - FIRST_ROW_Y);
        else if (top + ROW_H > view_top() + h)
            bar->setValue(top + ROW_H + FIRST_ROW_Y - h);
        return true;
    }
    case Qt::Key_Space:
        if (at != order.end())
            toggle_done(*at);
        return true;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (at != order.end()) {
            start_edit(*at);
            _edit_by_keys = _editor != nullptr;
        }
        return true;
    case Qt::Key_Delete:
        if (at != order.end()) {
            const RowKey gone = *at;
            // The cursor stays at its place in the list: on the next item, or the last.
            std::optional<RowKey> stay;
            if (at + 1 != order.end())
                stay = *(at + 1);
            else if (at != order.begin())
                stay = *(at - 1);
            _cursor = stay;
            delete_item(gone);
        }
        return true;
    default:
        return false;
    }
}

void TodoCanvas::keyPressEvent(QKeyEvent* event) {
    if (!on_key(event))
        QAbstractScrollArea::keyPressEvent(event);
}

void TodoCanvas::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    if (_cursor)
        redraw();
}

void TodoCanvas::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    if (_cursor)
        redraw();
}

void TodoCanvas::on_click(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const std::optional<RowSlot> row = _todo_at(pos);
    if (!row)
        return;
    const RowKey key = row->key;
    const std::optional<HitZone> zone = _hit(pos, *row);
    if (!zone)
        return;
    switch (*zone) {
    case HitZone::check:
        toggle_done(key);
        break;
    case HitZone::del:
        delete_item(key);
        break;
    case HitZone::text:
        start_edit(key);
        break;
    }
}

void TodoCanvas::toggle_done(RowKey key) {
    Json* todo = item(key);
    if (!todo)
        return;
    (*todo)["done"] = !record_bool(*todo, "done", false);
    _note.items_edited();
    _note.save();
    redraw();
}

void TodoCanvas::delete_item(RowKey key) {
    // An editor over the removed item has nothing left to edit: it goes unsaved.
    if (_editor && _editor_key == key)
        _close_editor();
    _remove(key);
    _note.items_edited();
    _note.save();
    redraw();
}

void TodoCanvas::on_double_click(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const std::optional<RowSlot> row = _todo_at(pos);
    if (row && _hit(pos, *row) == HitZone::text)
        start_edit(row->key);
}

void TodoCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        on_click(event);
    event->accept();
}

void TodoCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        on_double_click(event);
    event->accept();
}

void TodoCanvas::mouseMoveEvent(QMouseEvent* event) {
    on_motion(event);
}

void TodoCanvas::wheelEvent(QWheelEvent* event) {
    on_wheel(event);
    event->accept();
}

bool TodoCanvas::viewportEvent(QEvent* event) {
    const bool handled = QAbstractScrollArea::viewportEvent(event);
    if (event->type() == QEvent::Leave)
        set_hover(std::nullopt);
    else if (event->type() == QEvent::Resize)
        redraw();
    return handled;
}

// ---- the inline editor ------------------------------------------------------------------

void TodoCanvas::start_edit(RowKey key) {
    if (_editor)
        _close_editor(); // what was typed there is dropped
    _edit_by_keys = false;
    Json* todo = item(key);
    if (!todo || std::find(_order.begin(), _order.end(), key) == _order.end())
        return;
    auto* editor = new InlineEditor(viewport());
    editor->set_colours(qcolor(_note.palette().entry), qcolor(_note.palette().fg),
                        qcolor(_note.palette().accent));
    editor->setFont(_note.widget_font(_note.row_px() * _note.ui_scale()));
    _editor = editor;
    _editor_key = key;
    editor->setText(QString::fromStdString(record_string(*todo, "text", "")));
    _place_editor();
    editor->show();
    editor->setCursorPosition(static_cast<int>(editor->text().size()));
    editor->setFocus(Qt::OtherFocusReason);
    editor->selectAll();
    editor->installEventFilter(this);
    connect(editor, &QLineEdit::returnPressed, this, [this, editor] {
        if (editor == _editor)
            commit(false);
    });
}

void TodoCanvas::_place_editor() {
    if (!_editor)
        return;
    const auto row = std::find(_order.begin(), _order.end(), _editor_key);
    if (row == _order.end())
        return;
    const int h = _editor->sizeHint().height();
    const int w = std::max(60, viewport()->width() - 48);
    // Anchored at the middle of its left edge, on the row's centre line.
    const int top =
        row_top(static_cast<std::size_t>(row - _order.begin())) + ROW_H / 2 - h / 2 - view_top();
    _editor->setGeometry(EDITOR_X, top, w, h);
}

void TodoCanvas::_close_editor() {
    InlineEditor* editor = _editor;
    _editor = nullptr;
    _editor_key = 0;
    if (!editor)
        return;
    editor->removeEventFilter(this);
    disconnect(editor, nullptr, this, nullptr);
    // Dropped, not hidden with the focus on it: hiding would hand the focus on to the
    // input line, which would take its prompt away. An edit opened by keys hands the
    // focus back to the list, where the keys came from.
    if (editor->hasFocus()) {
        if (_edit_by_keys)
            setFocus(Qt::OtherFocusReason);
        else
            editor->clearFocus();
    }
    _edit_by_keys = false;
    editor->hide();
    editor->deleteLater(); // this may run inside one of its own signals
}

void TodoCanvas::commit(bool cancel) {
    if (!_editor)
        return;
    if (!cancel) {
        const QString content = one_line(_editor->text()).trimmed();
        // An item removed meanwhile stays removed; the save runs all the same.
        if (Json* todo = item(_editor_key)) {
            if (content.isEmpty()) {
                _remove(_editor_key);
                _note.items_edited();
            } else if (record_string(*todo, "text", "") != content.toStdString()) {
                set_record_string(*todo, "text", content.toStdString());
                _note.items_edited();
            }
        }
        _note.save();
    }
    _close_editor();
    redraw();
}

void TodoCanvas::_finish_edit(InlineEditor* editor) {
    if (editor && editor == _editor)
        commit(false);
}

bool TodoCanvas::eventFilter(QObject* watched, QEvent* event) {
    if (_editor && watched == _editor) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape) {
                commit(true);
                return true;
            }
            // Taken here: the editor would let Return go on to the list, whose keys
            // would open the editor again.
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                commit(false);
                return true;
            }
            break;
        }
        case QEvent::FocusOut:
            _finishing = _editor;
            _finish_timer.start();
            break;
        case QEvent::Enter: // the pointer left the rows for the editor
            set_hover(std::nullopt);
            break;
        default:
            break;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace pindrel
