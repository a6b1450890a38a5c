#pragma once
// The application object: the hidden main window, the notes and their windows, saving,
// quitting and the glass refresh tick.
#include "core/store/closed_notes.h"
#include "core/store/config.h"
#include "core/store/json.h"
#include "core/store/notes_store.h"
#include "core/store/save_retry.h"
#include "render/card/card_renderer.h"
#include "ui/app/notice_texts.h"
#include "ui/list/notes_list_host.h"
#include "ui/note/note_host.h"
#include "ui/note/note_start.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

class QTimer;

namespace pindrel {

class CardAhead;
class NotesList;
class NoteWindow;
class Notices;
class TrayIcon;
struct NoticeLook;

// What the program takes from its surroundings; tests put their own in.
struct AppOptions {
    std::filesystem::path data_dir;      // the data folder, already created
    std::function<QDateTime()> clock;    // local time for the card's date line; empty: now
    bool exec_loop = true;               // run() enters the event loop
    std::function<void()> after_persist; // called after every persist, written or not
    // Where the first cards are kept between starts; none: every start draws them anew.
    std::optional<std::filesystem::path> cards_folder;
    // Where the notes go when the program ends with a save that could not land, best
    // first (see rescue_file.h); rescues found there are offered back at the start.
    // None: the notes stay in memory alone.
    std::vector<std::filesystem::path> rescue_folders;
};

// Note id -> open window, in the order the windows were opened.
using WindowMap = std::vector<std::pair<long long, NoteWindow*>>;

class App : public QObject, public NoteHost, public NoteStart, public NotesListHost {
public:
    static constexpr int SAVE_DELAY_MS = 600;
    static constexpr int BACKDROP_TICK_MS = 2200;
    // The longest a stored note waits for the one opened before it to be painted.
    static constexpr int RESTORE_WAIT_MS = 50;
    // How many looks of first cards a start keeps for the next one.
    static constexpr std::size_t KEPT_CARDS = 3;
    // The most windows a start opens: a file of a million notes would otherwise open
    // windows until memory runs out. The rest stay in the file as they are.
    static constexpr std::size_t MOST_WINDOWS = 500;

    explicit App(AppOptions options);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    int run();
    void persist() override;
    void schedule_save(long long note_id, std::function<void()> collect_fn) override;
    NoteWindow* add_note() override;
    // Opens the stored notes, the first at once and each further one in a later turn of
    // the event loop, so that every note is on screen as soon as its window is built.
    void restore_notes();
    // Stored notes are still waiting for their windows.
    bool restoring() const { return !_to_restore.empty(); }
    // Closing keeps the note among the closed ones, from which it can be opened again.
    void close_note(NoteWindow* note_window) override;
    // The closed note at `index` (0: the one closed last) back on screen, with its old id
    // unless an open note holds it; nothing when there is none.
    NoteWindow* reopen_closed(std::size_t index) override;
    NoteWindow* reopen_last_closed() override { return reopen_closed(0); }
    ClosedNotes& closed_notes() { return _closed; }
    // The notes list, made the first time it is shown.
    void show_notes_list() override;
    NotesList* notes_list() const { return _list.get(); }
    std::vector<NoteWindow*> open_notes() const override;
    std::vector<const NoteRecord*> stored_notes() const override;
    NoteWindow* open_stored(long long id) override;
    const std::deque<ClosedNote>& closed_entries() override { return _closed.entries(); }
    TrayIcon* tray() const { return _tray.get(); }
    // What the user is told of their files.
    Notices& notices() const { return *_notices; }
    // The last save did not land; the notes are held here and tried again.
    bool unsaved() const { return _retry.failing(); }
    // At the program's end: notes whose save could not land go to a rescue file.
    void rescue_unsaved();
    // Every note above other windows, un-minimised, and on a screen.
    void show_all_notes();
    void quit_app() override;
    // Every open note's text into its record, then one save of the notes and one of the
    // settings: what quitting and the end of a session keep.
    void save_everything();
    // Where everything the user must hear of leaves the program.
    void tell(Notice notice);
    // Global appearance: store the choice, save the settings, re-theme every note.
    void set_global_style(const std::string& style_key) override;
    void set_global_color(const std::string& color_key) override;
    void set_global_font(const std::string& family) override;
    void set_autostart(bool enabled) override { config.set_autostart(enabled); }

    // The card drawn ahead for the note's window if it draws `state`; nothing else. Once
    // asked, the note has none ahead any more.
    std::optional<CardResult> take_card_ahead(long long note_id, const CardState& state) override;
    // Called by a note window when its card is painted: the next stored note and then the
    // icon wait for it.
    void card_painted() override;

    NoteWindow* find_window(long long note_id) const override;
    std::vector<std::uintptr_t> own_window_ids() const override;
    QDateTime now() const override;
    QWidget* owner_window() const override { return root.get(); }
    const Config& settings() const override { return config; }
    const QSet<QString>& installed_fonts() const override { return font_families; }
    bool ended() const { return _ended; }

    std::unique_ptr<QWidget> root;
    QSet<QString> font_families;
    Config config;
    NotePaths paths;
    NoteList notes_data;
    WindowMap windows;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend struct AppProbe; // the tests' one view of the private members
    void _tick_backdrops();
    NoteList _load_notes();
    // After every save: tells what was set aside, and retries one that did not land.
    void _saved(bool landed);
    // Rescued notes of an earlier end back among the notes; their files are retired once
    // the notes file holds them.
    void _take_rescues();
    void _retire_rescues(bool landed);
    NoticeLook _notice_look() const;
    std::map<long long, QTimer*> _save_jobs;
    std::unordered_set<long long> _ids_taken; // every id stored or given in this run
    int _cards_from_ahead = 0;                // first cards a window took from the worker
    int _cards_from_file = 0;                 // of them, drawn from a card a start before kept
    // First cards taken from the worker, to be written to (or marked used in) the cards
    // folder once on screen; the looks this run keeps there.
    struct CardToStore {
        CardState state;
        bool from_file = false;
    };
    std::vector<CardToStore> _cards_to_store;
    std::unordered_set<std::string> _cards_kept; // by kept_key: one write per look
    std::vector<std::future<void>> _card_writes;
    void _store_cards();

    bool open_window(NoteRecord& record);
    // Starts drawing, on a worker, the first card of `record`, the next note restore_notes
    // opens (none when null).
    void _draw_ahead(const NoteRecord* record);
    void _restore_next();
    void end_program();
    // The id after the largest one taken: where new ids start.
    long long _next_id() const;
    // An id no note of this run has had: the next one up while that is a usable id, then
    // the smallest free one.
    long long _fresh_id();
    // The number of open notes changed.
    void _notes_changed();

    AppOptions _options;
    std::map<long long, std::function<void()>> _collectors; // beside each pending save job
    QTimer* _backdrop_timer = nullptr;
    QTimer* _restore_turn = nullptr; // opens the next stored note
    bool _ended = false;
    NotesFile _store; // notes.json and its backup as read and last written
    std::map<long long, std::unique_ptr<CardAhead>> _cards_ahead;
    std::deque<NoteRecord*> _to_restore; // stored notes not opened yet, in list order
    bool _icon_set = false;
    ClosedNotes _closed;
    std::unique_ptr<TrayIcon> _tray; // where the desktop has a tray; after the first paint
    std::unique_ptr<Notices> _notices;
    SaveRetry _retry;
    QTimer* _retry_timer = nullptr;
    std::vector<std::filesystem::path> _rescues_taken; // rescue files merged at the start
    std::unique_ptr<NotesList> _list;
};

} // namespace pindrel
