#pragma once
// The application object: the hidden main window, the notes and their windows, saving,
// quitting and the glass refresh tick.
#include "app/config.h"
#include "app/json.h"
#include "app/notes_store.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QTimer;

namespace pindrel {

class NoteWindow;

// What the program takes from its surroundings; tests put their own in.
struct AppOptions {
    std::filesystem::path data_dir;      // the data folder, already created
    std::function<QDateTime()> clock;    // local time for the card's date line; empty: now
    bool exec_loop = true;               // run() enters the event loop
    std::function<void()> after_persist; // called after every persist, written or not
};

// Note id -> open window, in the order the windows were opened.
using WindowMap = std::vector<std::pair<long long, NoteWindow*>>;

class App : public QObject {
public:
    static constexpr int SAVE_DELAY_MS = 600;
    static constexpr int BACKDROP_TICK_MS = 2200;

    explicit App(AppOptions options);
    ~App() override;
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    int run();
    void persist();
    void schedule_save(long long note_id, std::function<void()> collect_fn);
    NoteWindow* add_note();
    void restore_notes();
    void close_note(NoteWindow* note_window);
    void quit_app();
    // Global appearance: store the choice, save the settings, re-theme every note.
    void set_global_style(const std::string& style_key);
    void set_global_color(const std::string& color_key);
    void set_global_font(const std::string& family);
    void _tick_backdrops();
    NoteList _load_notes();

    NoteWindow* find_window(long long note_id) const;
    // Native ids of every window of the program on screen: notes and open menus.
    std::vector<std::uintptr_t> own_window_ids() const;
    QDateTime now() const;
    bool ended() const { return _ended; }

    std::unique_ptr<QWidget> root;
    QSet<QString> font_families;
    Config config;
    NotePaths paths;
    NoteList notes_data;
    WindowMap windows;
    std::map<long long, QTimer*> _save_jobs;
    long long _next_id = 1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool open_window(NoteRecord& record);
    void end_program();

    AppOptions _options;
    std::map<long long, std::function<void()>> _collectors; // beside each pending save job
    QTimer* _backdrop_timer = nullptr;
    bool _ended = false;
    bool _notes_file_good = false; // notes.json is a readable list: loaded from it, or saved
};

} // namespace pindrel
