#pragma once
// A private data folder and an App over it that does not enter the event loop, with
// every persist counted and the notes file it left behind kept.
#include "core/store/stored_text.h"
#include "ui/app/app.h"
#include "ui/note/card_surface.h"
#include "ui/note/note_parts.h"
#include "ui/note/note_window.h"
#include "ui/note/todo_entry.h"
#include "ui/todo/todo_canvas.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace pindrel::test {

namespace fs = std::filesystem;

inline std::optional<std::string> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Processes events until `cond` holds; false when `ms` passed first.
inline bool wait_for(const std::function<bool()>& cond, int ms = 5000) {
    return QTest::qWaitFor(cond, ms);
}

// Processes events until every timer of at most `ms` started before this call has fired
// (a coarse timer may be 5 % late): then whatever such a timer would do has been done, even
// when the machine stalls the loop. False when that took longer than `timeout_ms`.
inline bool run_timers_due_within(int ms, int timeout_ms = 10000) {
    bool due = false;
    QTimer marker;
    marker.setSingleShot(true);
    marker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&marker, &QTimer::timeout, [&due] { due = true; });
    marker.start(ms + ms / 10 + 1);
    return wait_for([&due] { return due; }, timeout_ms);
}

// A note's parts, found by their object names.
template <class Part> Part* part_of(const NoteWindow& n, const char* name) {
    Part* found = n.window()->findChild<Part*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}
inline QTextEdit* body_editor(const NoteWindow& n) {
    return part_of<QTextEdit>(n, part::BODY_EDITOR);
}
inline CardSurface* card_surface(const NoteWindow& n) {
    return part_of<CardSurface>(n, part::CARD_SURFACE);
}
// The to-do parts; a text note builds them when they are first asked for.
inline TodoEntry& todo_entry(NoteWindow& n) {
    n.todo_area();
    return *part_of<TodoEntry>(n, part::TODO_ENTRY);
}
inline TodoCanvas& todo_list(NoteWindow& n) {
    n.todo_area();
    return *part_of<TodoCanvas>(n, part::TODO_LIST);
}

// The pointer on the card as its surface sees it: over the centre of `button` as last
// drawn, or off the card.
inline void hover(NoteWindow& n, std::optional<Button> button) {
    CardSurface* surface = card_surface(n);
    if (!button) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(surface, &leave);
        return;
    }
    for (const CardButton& b : n.buttons())
        if (b.name == *button) {
            const QPointF at(b.cx / double(SCALE), b.cy / double(SCALE));
            QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(surface, &move);
            return;
        }
    ADD_FAILURE() << "no such button drawn";
}

// The focus arriving at or leaving `widget`, as the window's activation would bring it.
inline void send_focus(QWidget* widget, bool in) {
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(widget, &event);
}

// Return in the input line: what it holds becomes a to-do.
inline void press_return(NoteWindow& n) {
    QTest::keyClick(&todo_entry(n), Qt::Key_Return);
}

struct Write {
    qint64 at_ms;        // since the fixture started
    std::string content; // of "notes.json" right after the persist
};

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        clock.start();
    }
    void TearDown() override { app.reset(); }

    fs::path data_dir() const { return fs::path(dir.path().toStdString()); }
    fs::path notes_file() const { return data_dir() / "notes.json"; }
    fs::path backup_file() const { return data_dir() / "notes.backup.json"; }
    fs::path config_file() const { return data_dir() / "config.json"; }

    void store_notes(const Json& notes) { write_file(notes_file(), to_stored_text(notes)); }

    // Builds the App and runs its start (restore, first tick); the loop is not entered
    // except to let the stored notes after the first open, one per turn as they do.
    App& start() {
        begin();
        EXPECT_TRUE(wait_for([this] { return !app->restoring(); }));
        return *app;
    }

    // The same start, returning while stored notes after the first wait for their turn.
    App& begin() {
        AppOptions options;
        options.data_dir = data_dir();
        options.exec_loop = false;
        options.cards_folder = cards_folder;
        options.rescue_folders = rescue_folders;
        options.clock =
            clock_fn ? clock_fn : [] { return QDateTime(QDate(2024, 3, 5), QTime(9, 7, 30)); };
        options.after_persist = [this] {
            writes.push_back({clock.elapsed(), read_file(notes_file()).value_or("")});
        };
        app = std::make_unique<App>(std::move(options));
        app->run();
        return *app;
    }

    NoteWindow& note(std::size_t index) { return *app->windows.at(index).second; }

    std::optional<Json> stored_notes() const {
        const auto text = read_file(notes_file());
        return text ? parse_stored_text(*text) : std::nullopt;
    }

    QTemporaryDir dir;
    QElapsedTimer clock;
    std::function<QDateTime()> clock_fn;  // the App's local time; empty: a fixed moment
    std::optional<fs::path> cards_folder; // none: no card is kept between starts
    std::vector<fs::path> rescue_folders; // none: unsaved notes are never written elsewhere
    std::vector<Write> writes;
    std::unique_ptr<App> app;
};

} // namespace pindrel::test
