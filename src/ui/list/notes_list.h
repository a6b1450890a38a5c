#pragma once
// The notes list (便条列表): one window with a search field over a list of every note,
// the open ones and the closed ones of 最近关闭, drawn in the look chosen for all notes.
// Typing filters the list at once; Return or a click opens the selected note (a closed
// one is reopened), Delete closes it, Escape closes the list. The rows are a Qt
// item view, so screen readers see a list of named rows and follow its selection.
#include "core/search/notes_listing.h"
#include "render/list/list_renderer.h"

#include <QWidget>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QLineEdit;
class QListView;

namespace pindrel {

class NoteHost;
class NoteWindow;
class NotesListHost;

class NotesList : public QWidget {
public:
    NotesList(NotesListHost& list_host, NoteHost& note_host);
    ~NotesList() override;

    // On screen and in front, the field focused with its query selected, the rows
    // read anew.
    void open_list();
    // Reads the notes again and filters them by the field's query (typing filters the
    // notes as last read); the selection stays on the same note where it is still
    // listed, else on the first row.
    void refresh();

    // Brings the selected note to the front (reopening a closed one) with its first
    // match selected, and closes the list. Null when no row is selected or it failed.
    NoteWindow* open_selected();
    // Closes the selected open note into 最近关闭; the selection moves to the row that
    // takes its place.
    void close_selected();

    QLineEdit* field() const { return _field; }
    QListView* view() const { return _view; }
    int row_count() const;
    // What a screen reader reads of the row.
    QString row_name(int row) const;
    // The selected row, or -1.
    int selected_row() const;
    const std::vector<ListRow>& rows() const { return _rows; }
    // Whether the row's note is open (else closed).
    bool row_is_open(int row) const;
    // What the row shows, for a width and device pixel ratio.
    ListRowState row_state(int row, bool selected, int w, double dpr) const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Source {
        NoteWindow* window = nullptr; // an open note
        bool closed = false;          // one of 最近关闭 (else stored, without a window)
        std::size_t closed_index = 0; // the closed one at this index
        const NoteRecord* record = nullptr;
    };
    void _apply_look();
    // The rows anew from the notes as last read and the field's query.
    void _filter();
    bool _on_key(QObject* watched, const QKeyEvent* key);
    void _select(int row);
    class RowsModel;

    NotesListHost& _list_host;
    NoteHost& _note_host;
    QLineEdit* _field = nullptr;
    QListView* _view = nullptr;
    RowsModel* _model = nullptr;
    std::vector<Source> _sources;
    std::vector<ListSource> _listed; // the sources as the listing takes them
    std::vector<ListRow> _rows;
    std::vector<std::pair<bool, long long>> _keys; // per row: open, and the note's id
    const Palette* _pal = nullptr;
    std::string _font_family;
    std::string _look_key; // the settings the look was applied from
};

} // namespace pindrel
