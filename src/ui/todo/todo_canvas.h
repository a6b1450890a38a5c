#pragma once
// The scrollable, self-drawn checklist of a note in to-do mode. Rows are images painted
// at their content positions; the inline editor is a child of the viewport placed over
// its item's row. Only rows near the view have images: where a row lies, how far the
// list scrolls and what the pointer is over follow from the row height alone, so a long
// list costs what a short one does.
#include "core/store/json.h"
#include "render/todo/row_renderer.h"
#include "ui/todo/todo_owner.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

namespace pindrel {

class InlineEditor;

// Where a press or hover on a row lands.
enum class HitZone { check, del, text };

class TodoCanvas : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int FIRST_ROW_Y = 6;
    static constexpr int LEAST_W = 40;
    static constexpr int WHEEL_STEP = 120;
    static constexpr int FOCUS_OUT_MS = 120;
    static constexpr int EDITOR_X = 24;

    // A row's key follows its item through every change of the list, and two items never
    // share one. Keys are never reused.
    using RowKey = std::uint64_t;

    struct RowInfo {
        int y = 0; // top, content pixels
        QImage img;
        RowKey key = 0;
        RowState state; // what img was drawn from
    };
    // A row's place in the list, known whether or not it has an image.
    struct RowSlot {
        RowKey key = 0;
        std::size_t index = 0; // in _order
        int y = 0;             // top, content pixels
    };
    // Top of the row at `index` of the shown rows, in content pixels.
    static int row_top(std::size_t index) {
        return FIRST_ROW_Y + static_cast<int>(index) * (ROW_H + ROW_GAP);
    }

    TodoCanvas(TodoOwner& note, QWidget* parent);

    // Rebuilds the rows from the note's "todos".
    void redraw();
    void set_background(const QColor& colour);

    void on_motion(QMouseEvent* event);
    void set_hover(std::optional<RowKey> key);
    void on_wheel(QWheelEvent* event);
    void on_click(QMouseEvent* event);
    void on_double_click(QMouseEvent* event);
    // Up and Down move the keyboard cursor, Space ticks, F2 or Return edits, Delete deletes.
    bool on_key(QKeyEvent* event);
    // The item under the keyboard cursor, if the keys have put one there.
    std::optional<RowKey> cursor() const { return _cursor; }
    // The item under the pointer.
    std::optional<RowKey> hover() const { return _hover; }
    // Keys of the rows shown, in list order, as of the last redraw.
    const std::vector<RowKey>& shown() const { return _order; }

    // What a click on an item's check mark and on its delete mark do.
    void toggle_done(RowKey key);
    void delete_item(RowKey key);

    void start_edit(RowKey key);
    void commit(bool cancel = false);

    // The item a key stands for in the note's "todos", or null once it is gone.
    Json* item(RowKey key);
    // Keys of the items of "todos", in list order, one per element.
    const std::vector<RowKey>& keys();
    // Top of the visible area in content pixels.
    int view_top() const;

    // A row whose look did not change keeps its image; false draws every row anew.
    bool reuse_rows = true;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend struct TodoCanvasProbe; // the tests' one view of the private members
    void _draw_row(RowKey key, const Json& item, int y, int w);
    QImage _render_row(const Json& item, int w, bool hover) const;
    // The look every row of the note shares, and one item's part of a row's state.
    RowState _base_row_state() const;
    static void _set_item(RowState& s, const Json& item, int w, bool hover);
    void _apply_scroll();
    // The row under a point of the viewport, or nothing.
    std::optional<RowSlot> _todo_at(QPoint pos) const;
    // The check box, the delete glyph, the text, or nothing.
    std::optional<HitZone> _hit(QPoint pos, const RowSlot& row) const;
    void _finish_edit(InlineEditor* editor);
    // The rows that have an image: those near the view.
    std::map<RowKey, RowInfo> _rows;
    // Every shown row's key, in list order.
    std::vector<RowKey> _order;
    std::optional<RowKey> _hover;
    QPointer<InlineEditor> _editor;
    bool _scrollable = false;
    // How many rows have been drawn (cheap, and what tests look at).
    long _rendered_rows = 0;

    Json* _todos();
    void _sync_keys();
    std::optional<std::size_t> _index_of(RowKey key);
    void _remove(RowKey key);
    void _place_editor();
    void _close_editor();
    // Shown rows [first, end) that meet the content pixels [y0, y1).
    std::pair<std::size_t, std::size_t> _rows_meeting(int y0, int y1) const;
    // Draws the rows near the view that have no image yet and drops the images of rows
    // far from it.
    void _fill_rows();
    void _ensure_row(std::size_t index, int w);

    TodoOwner& _note;
    std::vector<RowKey> _keys; // aligned with "todos"
    RowKey _next_key = 1;
    RowKey _editor_key = 0;
    QTimer _finish_timer;
    QPointer<InlineEditor> _finishing; // the editor the pending focus-out is for
    // During a redraw: the look shared by every row, and the rows of the last redraw.
    RowState _row_base;
    std::map<RowKey, RowInfo> _last_rows;
    std::vector<std::size_t> _order_at; // index in "todos" of each shown row
    int _row_w = LEAST_W;               // width the rows are drawn at
    // The wheel turn under way: its deltas so far and the steps already scrolled for them.
    struct WheelTurn {
        long sum = 0;
        int units = 0;
    };
    WheelTurn _wheel;
    std::optional<RowKey> _cursor; // drawn while the list has the focus
    bool _edit_by_keys = false;    // the open editor gives the focus back to the list
};

} // namespace pindrel
