#include "ui/app/app.h"

#include "core/look/catalog.h"
#include "core/os/autostart.h"
#include "core/store/paths.h"
#include "core/store/rescue_file.h"
#include "core/store/set_aside.h"
#include "render/card/card_ahead.h"
#include "render/card/card_file.h"
#include "ui/app/notices.h"
#include "ui/app/qt_texts.h"
#include "ui/app/tray_icon.h"
#include "ui/list/notes_list.h"
#include "ui/note/note_window.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QIcon>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <system_error>
#include <utility>

namespace pindrel {

namespace {

QSet<QString> installed_families() {
    const QStringList families = QFontDatabase::families();
    return QSet<QString>(families.begin(), families.end());
}

Json new_record(long long id, const Config& config) {
    Json record = Json::object();
    record["id"] = id;
    record["text"] = "";
    record["todos"] = Json::array();
    record["mode"] = std::string(mode_name(NoteMode::note));
    record["style"] = config.style;
    record["color"] = config.color;
    record["pinned"] = true;
    record["x"] = 140 + (id % 5) * 30;
    record["y"] = 120 + (id % 5) * 36;
    record["w"] = 340;
    record["h"] = 380;
    return record;
}

} // namespace

App::App(AppOptions options)
    : root(std::make_unique<QWidget>()), config(options.data_dir / "config.json"),
      paths(NotePaths::in(options.data_dir)), _options(std::move(options)), _store(paths),
      _closed(_options.data_dir) {
    // The program ends by quit_app alone, never because its last window went away.
    QApplication::setQuitOnLastWindowClosed(false);

    root->setWindowTitle(QStringLiteral("檀屿"));
    root->hide();
    // The tick of 开机自启 shows what the system will do: the installer may have
    // registered the start, or the user removed it in the system's settings.
    config.autostart = platform::autostart_registered();
    root->installEventFilter(this);

    _notices = std::make_unique<Notices>([this] { return _notice_look(); });
    _retry_timer = new QTimer(root.get());
    _retry_timer->setSingleShot(true);
    connect(_retry_timer, &QTimer::timeout, this, [this] {
        if (!_ended)
            persist();
    });

    if (_options.cards_folder)
        drop_retired_files(*_options.cards_folder);
    notes_data = _load_notes();
    // A close or reopen that a kill cut short leaves the note in both files: it stays open.
    _closed.forget_open(notes_data);
    if (_store.from_backup())
        tell(from_backup_notice(paths.backup, _store.notes_reading()));
    _take_rescues();
    for (const Json& record : notes_data)
        if (const long long id = record_id(record))
            _ids_taken.insert(id);

    // The first note's card is drawn on a worker while Qt reads the installed
    // fonts and builds the window; a chosen font needs the font list to be known first.
    const std::vector<NoteRecord*> to_open = records_to_open(notes_data);
    const NoteRecord* first = to_open.empty() ? nullptr : to_open.front();
    if (config.font == "auto")
        _draw_ahead(first);
    font_families = installed_families();
    if (config.font != "auto")
        _draw_ahead(first);

    _backdrop_timer = new QTimer(root.get());
    _backdrop_timer->setSingleShot(true);
    _backdrop_timer->setInterval(BACKDROP_TICK_MS);
    connect(_backdrop_timer, &QTimer::timeout, this, &App::_tick_backdrops);

    _restore_turn = new QTimer(root.get());
    _restore_turn->setSingleShot(true);
    connect(_restore_turn, &QTimer::timeout, this, &App::_restore_next);
}

App::~App() {
    _notices->end();
    _tray.reset();
    _list.reset();
    _cards_ahead.clear();
    for (std::future<void>& write : _card_writes)
        write.wait();
    // Windows go first: while they are torn down they may still read their records.
    windows.clear();
    _save_jobs.clear();
    root.reset();
}

int App::run() {
    restore_notes();
    _tick_backdrops();
    if (!_options.exec_loop || _ended)
        return 0;
    return QApplication::exec();
}

NoteList App::_load_notes() {
    return _store.load();
}

void App::persist() {
    _saved(_store.save(notes_data));
    if (_options.after_persist)
        _options.after_persist();
}

void App::_saved(bool landed) {
    if (const std::vector<SetAsideCopy> copies = take_set_aside_copies(); !copies.empty())
        tell(set_aside_notice(copies, _store.notes_reading()));
    if (!_rescues_taken.empty())
        _retire_rescues(landed);
    if (landed) {
        _retry.landed();
        _retry_timer->stop();
        return;
    }
    // Told once as the saves start to fail, not at every try.
    if (!_retry.failing())
        tell(save_failed_notice(_options.data_dir));
    const int delay = _retry.failed();
    if (!_ended)
        _retry_timer->start(delay);
}

void App::_take_rescues() {
    std::size_t restored = 0;
    std::vector<std::filesystem::path> files;
    for (const RescuedNotes& rescue : read_rescues(_options.rescue_folders)) {
        restored += merge_rescued(notes_data, rescue.notes);
        files.push_back(rescue.file);
    }
    if (files.empty())
        return;
    if (restored > 0)
        persist();
    if (_retry.failing()) {
        _rescues_taken = files; // retired by the first save that lands
    } else {
        for (std::filesystem::path& file : files)
            if (const auto retired = retire_rescue(file))
                file = *retired;
    }
    tell(rescued_notice(files, restored));
}

void App::_retire_rescues(bool landed) {
    if (!landed)
        return; // offered again at the next start, and kept until then
    for (const std::filesystem::path& file : std::exchange(_rescues_taken, {}))
        retire_rescue(file);
}

void App::rescue_unsaved() {
    if (_retry.failing())
        write_rescue(notes_data, _options.rescue_folders);
}

NoticeLook App::_notice_look() const {
    if (!windows.empty()) {
        const NoteWindow& first = *windows.front().second;
        constexpr double NOTICE_TEXT_PX = 15; // smaller than a note's body text
        return {first.palette(), first.widget_font(NOTICE_TEXT_PX)};
    }
    const Style& style = style_or_default(config.style);
    const Palette* palette = style.find_palette(config.color);
    return {palette ? *palette : style.palettes.front().second, QApplication::font()};
}

QDateTime App::now() const {
    return _options.clock ? _options.clock() : QDateTime::currentDateTime();
}

NoteWindow* App::find_window(long long note_id) const {
    for (const auto& [id, window] : windows)
        if (id == note_id)
            return window;
    return nullptr;
}

void App::schedule_save(long long note_id, std::function<void()> collect_fn) {
    if (_ended)
        return;
    _collectors[note_id] = std::move(collect_fn);
    QTimer*& job = _save_jobs[note_id];
    if (!job) {
        job = new QTimer(root.get());
        job->setSingleShot(true);
        job->setTimerType(Qt::PreciseTimer); // a coarse timer may fire up to 5 % early
        job->setInterval(SAVE_DELAY_MS);
        connect(job, &QTimer::timeout, this, [this, note_id] {
            QTimer* fired = _save_jobs[note_id];
            auto collect = std::move(_collectors[note_id]);
            _save_jobs.erase(note_id);
            _collectors.erase(note_id);
            fired->deleteLater();
            // A note closed meanwhile writes nothing.
            if (find_window(note_id)) {
                collect();
                persist();
            }
        });
    }
    job->start(); // cancels the pending delay and arms it anew
}

bool App::open_window(NoteRecord& record) {
    const long long id = record_id(record);
    try {
        auto* window = new NoteWindow(*this, *this, id, record);
        windows.emplace_back(id, window);
        return true;
    } catch (...) {
        // The constructor tears down what it had built; the record stays as it was.
        return false;
    }
}

NoteWindow* App::add_note() {
    if (_ended)
        return nullptr;
    const long long id = _fresh_id();
    notes_data.push_back(new_record(id, config));
    persist();
    if (!open_window(notes_data.back()))
        return nullptr;
    _notes_changed();
    return windows.back().second;
}

long long App::_next_id() const {
    long long largest = 0;
    for (const long long id : _ids_taken)
        largest = std::max(largest, id);
    return largest + 1;
}

long long App::_fresh_id() {
    const long long id = new_note_id(_next_id(), _ids_taken);
    _ids_taken.insert(id);
    return id;
}

NoteWindow* App::reopen_closed(std::size_t index) {
    if (_ended || index >= _closed.entries().size())
        return nullptr;
    NoteRecord record = _closed.entries()[index].record;
    long long id = record_id(record);
    const bool taken = id == 0 || std::any_of(notes_data.begin(), notes_data.end(),
                                              [id](const Json& r) { return record_id(r) == id; });
    if (taken) {
        id = _fresh_id();
        record["id"] = id;
    } else {
        _ids_taken.insert(id);
    }
    // Into the notes file before it leaves the closed ones: a crash in between leaves the
    // note in both files, never in neither.
    notes_data.push_back(std::move(record));
    persist();
    _closed.remove(index);
    if (!record_is_openable(notes_data.back()) || !open_window(notes_data.back()))
        return nullptr; // kept in the notes file as it is, as any entry without a window
    _notes_changed();
    return windows.back().second;
}

void App::show_all_notes() {
    const WindowMap open = windows;
    for (const auto& [id, window] : open)
        window->bring_forward();
}

void App::_notes_changed() {
    if (_tray)
        _tray->notes_changed();
    if (_list && _list->isVisible())
        _list->refresh();
}

void App::restore_notes() {
    // Entries a window cannot be opened for, and later entries with an id an earlier entry
    // claimed, stay in the list untouched and are written back as they were.
    const std::vector<NoteRecord*> to_open = records_to_open(notes_data);
    const std::size_t shown = std::min(to_open.size(), MOST_WINDOWS);
    _to_restore.assign(to_open.begin(), to_open.begin() + static_cast<std::ptrdiff_t>(shown));
    if (shown < to_open.size())
        tell(notes_not_shown_notice(paths.notes, to_open.size() - shown));
    _restore_next();
}

void App::_restore_next() {
    // One window per turn of the event loop: each note is painted as soon as it is built,
    // not once every note is.
    while (!_to_restore.empty() && !_ended) {
        NoteRecord* record = _to_restore.front();
        _to_restore.pop_front();
        // Only a record still in the list: one that went meanwhile has nothing to show.
        if (std::none_of(notes_data.begin(), notes_data.end(),
                         [record](const NoteRecord& r) { return &r == record; }))
            continue;
        const long long id = record_id(*record);
        if (find_window(id))
            continue;
        // The next note's card is drawn while this note's window is built.
        _draw_ahead(_to_restore.empty() ? nullptr : _to_restore.front());
        if (!open_window(*record))
            continue;
        _notes_changed();
        // The next window waits for this one's first paint, which needs a turn of the loop
        // after the display server has answered the show; a window the window manager
        // keeps off the screen never paints, so the wait is short.
        if (!_to_restore.empty())
            _restore_turn->start(RESTORE_WAIT_MS);
        return;
    }
    _to_restore.clear();
    _cards_ahead.clear(); // cards no window took (a note shown otherwise than expected)
    if (windows.empty() && !_ended)
        add_note();
}

void App::_draw_ahead(const NoteRecord* record) {
    if (!record)
        return;
    const long long id = record_id(*record);
    if (find_window(id) || _cards_ahead.count(id) != 0)
        return;
    if (const std::optional<CardState> state = first_card(*this, id, *record))
        _cards_ahead.emplace(id, std::make_unique<CardAhead>(*state, _options.cards_folder));
}

std::optional<CardResult> App::take_card_ahead(long long note_id, const CardState& state) {
    const auto it = _cards_ahead.find(note_id);
    if (it == _cards_ahead.end())
        return std::nullopt;
    const std::unique_ptr<CardAhead> ahead = std::move(it->second);
    _cards_ahead.erase(it);
    std::optional<CardResult> card = ahead->take(state);
    if (card) {
        ++_cards_from_ahead;
        _cards_from_file += ahead->from_file();
    }
    // The notes shown first, always the same ones from start to start, keep their cards.
    if (card && _options.cards_folder && _cards_kept.size() < KEPT_CARDS) {
        const std::string key = kept_key(state);
        if (!key.empty() && _cards_kept.insert(key).second)
            _cards_to_store.push_back({state, ahead->from_file()});
    }
    return card;
}

void App::_store_cards() {
    if (_cards_to_store.empty())
        return;
    // Off the GUI thread: a card is about a megabyte to write.
    try {
        _card_writes.push_back(std::async(
            std::launch::async, [cards = _cards_to_store, folder = *_options.cards_folder] {
                const CardFiles files(folder, program_build());
                for (const CardToStore& card : cards)
                    if (card.from_file)
                        files.touch(card.state);
                    else
                        files.store(card.state);
            }));
    } catch (const std::system_error&) {
        // No thread to write on: the next start draws these cards anew.
    }
    _cards_to_store.clear();
}

void App::card_painted() {
    if (_restore_turn->isActive())
        _restore_turn->start(0); // once the loop has finished this paint
    if (!_cards_to_store.empty())
        // After the paint that called, so that the note is on screen first.
        QTimer::singleShot(0, this, [this] { _store_cards(); });
    // What follows waits for the last stored note, too.
    if (_icon_set || restoring())
        return;
    _icon_set = true;
    // Decoding the icon's seven sizes would hold up the first note; nobody sees the icon
    // before the note is on screen. Queued, so the paint that called is finished first.
    QTimer::singleShot(0, this, [this] {
        // Reading Qt's translations, too, waits for the first note; the edit
        // menus that use them open at a right click at the earliest.
        load_qt_texts();
        const QIcon icon(QString::fromStdString(resource_path("pindrel.ico").string()));
        if (!icon.isNull())
            QApplication::setWindowIcon(icon);
        // The tray icon, too, waits until the first note is on screen, and so do notices.
        if (!_ended) {
            _tray = std::make_unique<TrayIcon>(*this, icon);
            _notices->ready(_tray.get());
        }
    });
}

void App::close_note(NoteWindow* note_window) {
    if (!note_window || _ended)
        return;
    const NoteRecord* record = &note_window->record();
    const long long closed_id = note_window->id();
    note_window->collect_text();
    // Typing not saved yet goes into the notes file first, so that a kill before the note
    // leaves it finds the same note in both files and the next start keeps it open.
    if (_save_jobs.count(closed_id) != 0)
        persist();
    // The note leaves the notes file only once its closed entry is on disk.
    if (!_closed.add(*record,
                     now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString())) {
        tell(close_not_kept_notice(_closed.path()));
        return;
    }
    note_window->destroy();
    std::erase_if(windows, [&](const auto& entry) { return entry.second == note_window; });
    // Its pending save would write nothing, but it holds the destroyed window's collector:
    // a note reopened under the same id before it fires must not run that.
    if (const auto job = _save_jobs.find(closed_id); job != _save_jobs.end()) {
        job->second->stop();
        job->second->deleteLater();
        _save_jobs.erase(job);
    }
    _collectors.erase(closed_id);
    // Only this window's own record leaves the list: an unopened entry that happens to
    // carry the same id is kept, as every entry without a window is.
    notes_data.remove_if([&](const NoteRecord& r) { return &r == record; });
    persist();
    // With no note left nothing on screen could reach the menu or quit; end the program
    // as quitting does, so the next start is not blocked by an invisible instance.
    if (windows.empty() && !restoring())
        quit_app();
    else
        _notes_changed();
}

void App::quit_app() {
    if (_ended)
        return;
    save_everything();
    rescue_unsaved();
    end_program();
}

void App::save_everything() {
    if (_ended)
        return;
    // With no window open every change was saved when it was made.
    if (!windows.empty()) {
        for (const auto& [id, window] : windows)
            window->collect_text();
        persist();
    }
    config.save();
}

void App::tell(Notice notice) {
    _notices->tell(std::move(notice));
}

void App::end_program() {
    _ended = true;
    if (_tray)
        _tray->hide(); // gone with the main window, never from inside its own menu
    if (_list)
        _list->hide();
    for (const auto& [id, window] : windows)
        window->window()->hide();
    windows.clear();
    _backdrop_timer->stop();
    _restore_turn->stop();
    _retry_timer->stop();
    _notices->end();
    _to_restore.clear(); // the notes not opened are kept in the file as they are
    for (auto& [id, job] : _save_jobs)
        job->stop();
    // The main window goes once control is back in the event loop, never from inside the
    // handler of one of its own windows.
    QTimer::singleShot(0, this, [this] {
        _save_jobs.clear();
        _collectors.clear();
        _tray.reset();
        _list.reset();
        root.reset();
    });
    if (_options.exec_loop)
        QCoreApplication::exit(0);
}

void App::_tick_backdrops() {
    if (_ended)
        return;
    for (const auto& [id, window] : windows)
        if (window->decor() == Decor::glass)
            window->refresh_backdrop();
    _backdrop_timer->start();
}

bool App::eventFilter(QObject* watched, QEvent* event) {
    if (watched == root.get() && event->type() == QEvent::Close) {
        event->ignore();
        quit_app();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace pindrel
