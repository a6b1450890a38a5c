// Start-up: the first note, restoring stored notes, and what opening a note changes.
#include "app_fixture.h"
#include "probes.h"
#include "render/card/card_file.h"
#include "ui/note/card_surface.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QScreen>
#include <QTextEdit>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>

namespace pindrel::test {
namespace {

using StartTest = AppFixture;

TEST_F(StartTest, FirstStartOpensOneNewNoteStoredBeforeItsWindow) {
    start();
    ASSERT_EQ(app->windows.size(), 1u);
    NoteWindow& n = note(0);
    EXPECT_EQ(n.id(), 1);
    EXPECT_EQ(n.window()->geometry(), QRect(170, 156, 340, 380));
    EXPECT_EQ(probe(n).style_key(), "skeuo");
    EXPECT_EQ(&n.palette(), probe(n).style()->find_palette("yellow"));
    EXPECT_TRUE(n.window()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(n.window()->isVisible());

    const char* data = std::getenv("PINDREL_TEST_DATA");
    ASSERT_NE(data, nullptr);
    const auto expected = read_file(fs::path(data) / "first_start_notes.json");
    ASSERT_TRUE(expected);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].content, *expected);
    EXPECT_EQ(read_file(notes_file()), *expected);
    EXPECT_FALSE(fs::exists(backup_file()));
    EXPECT_FALSE(fs::exists(config_file()));
    EXPECT_EQ(probe(*app).next_id(), 2);
}

TEST_F(StartTest, OpeningStoredNotesWritesNothing) {
    store_notes(Json::parse(R"([{"id": 4, "text": "one\ntwo", "mode": "todo"},
                                {"id": 9, "text": "x", "style": "glass", "color": "dusk"}])"));
    const auto before = read_file(notes_file());
    start();
    ASSERT_EQ(app->windows.size(), 2u);
    EXPECT_EQ(body_editor(note(0))->toPlainText(), "one\ntwo");
    EXPECT_EQ(probe(*app).next_id(), 10);
    // The first layout comes 30 ms after each window; nothing may be pending afterwards.
    ASSERT_TRUE(wait_for([&] {
        return !probe(note(0)).first_layout_pending() && !probe(note(1)).first_layout_pending();
    }));
    EXPECT_TRUE(probe(*app).save_jobs().empty());
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(read_file(notes_file()), before);
}

// Counts the paints of each widget while it watches.
class Paints : public QObject {
public:
    Paints() { qApp->installEventFilter(this); }
    ~Paints() override { qApp->removeEventFilter(this); }
    int of(const QObject* widget) const {
        const auto it = _counts.find(widget);
        return it == _counts.end() ? 0 : it->second;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++_counts[watched];
        return false;
    }

private:
    std::map<const QObject*, int> _counts;
};

// Each note's card is painted once as the stored notes open: every paint beyond that
// costs each note of a long list its time again.
TEST_F(StartTest, EachStoredNoteIsPaintedOnce) {
    store_notes(Json::parse(R"([{"id": 1, "text": "a"}, {"id": 2, "text": "b"},
                                {"id": 3, "text": "c", "mode": "todo"}, {"id": 4, "text": "d"}])"));
    const Paints paints;
    start();
    ASSERT_EQ(app->windows.size(), 4u);
    ASSERT_TRUE(wait_for([&] {
        return std::none_of(app->windows.begin(), app->windows.end(),
                            [](const auto& w) { return probe(*w.second).first_layout_pending(); });
    }));
    ASSERT_TRUE(run_timers_due_within(100));
    for (std::size_t i = 0; i < app->windows.size(); ++i)
        EXPECT_EQ(paints.of(card_surface(note(i))), 1) << "note " << i + 1;
}

// Every note-like entry opens: members of other types show what they plainly mean and are
// written back as stored; an entry without a usable id, or with an id an earlier one has,
// opens under a fresh id. Entries that are no notes stay as they were.
TEST_F(StartTest, EveryNoteLikeEntryOpensAndOthersAreKeptUnchanged) {
    const Json stored = Json::parse(R"([
        {"id": 1, "text": "first", "color": "pink", "extra": {"kept": [1, 2]}},
        "not a note",
        {"text": "no id", "color": "pink"},
        {"id": "2", "text": "id is a string", "color": "pink"},
        {"id": 1, "text": "same id again", "w": 500, "color": "pink"},
        {"id": 5, "text": 42, "color": "pink"},
        {"id": 6, "pinned": "yes", "color": "pink"},
        {"id": 7, "todos": [{"text": "ok"}, 3], "color": "pink"},
        {"other": "no note"}
    ])");
    store_notes(stored);
    start();
    ASSERT_EQ(app->windows.size(), 7u);
    std::vector<long long> ids;
    for (const auto& [id, window] : app->windows)
        ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<long long>{1, 8, 9, 10, 5, 6, 7}));
    EXPECT_EQ(body_editor(note(0))->toPlainText(), "first");
    EXPECT_EQ(body_editor(note(1))->toPlainText(), "no id");
    EXPECT_EQ(body_editor(note(3))->toPlainText(), "same id again");
    EXPECT_EQ(body_editor(note(4))->toPlainText(), "42");
    EXPECT_EQ(app->notes_data.size(), stored.size());
    EXPECT_EQ(probe(*app).next_id(), 11);

    note(0).save();
    Json saved = stored;
    saved[2]["id"] = 8;
    saved[3]["id"] = 9;
    saved[4]["id"] = 10;
    EXPECT_EQ(stored_notes(), saved);

    // Closing the first note takes only its own record, not the other entry that had id 1.
    app->close_note(&note(0));
    saved.erase(0);
    EXPECT_EQ(stored_notes(), saved);
}

TEST_F(StartTest, IdsPastTheLargestUsableOneTakeTheSmallestFreeOnce) {
    store_notes(Json::parse(R"([{"id": 9007199254740991}, {"id": 1}])"));
    start();
    ASSERT_EQ(app->windows.size(), 2u);
    NoteWindow* a = app->add_note();
    NoteWindow* b = app->add_note();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->id(), 2);
    EXPECT_EQ(b->id(), 3);
    // A note closed in this run keeps its id from being given again.
    app->close_note(a);
    NoteWindow* c = app->add_note();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->id(), 4);
}

TEST_F(StartTest, MissingPositionAndSmallSizeFollowTheReadersRules) {
    store_notes(Json::parse(R"([{"id": 3, "text": "", "w": 100, "h": 90}])"));
    start();
    ASSERT_EQ(app->windows.size(), 1u);
    NoteWindow& n = note(0);
    EXPECT_EQ(n.window()->geometry(), QRect(204, 196, 280, 230));
    n.save();
    const Json record = stored_notes()->at(0);
    EXPECT_EQ(record["w"], 100);
    EXPECT_EQ(record["h"], 90);
    EXPECT_FALSE(record.contains("x"));
    EXPECT_FALSE(record.contains("y"));
}

TEST_F(StartTest, StoredGeometryOfAnyNumberKindOpensRoundedWithinTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const int right = screen.left() + screen.width();
    struct Case {
        const char* geometry;
        QRect opens;
    };
    const Case cases[] = {
        {R"("x": 170.0, "y": 156.0, "w": 340.0, "h": 380.0)", {170, 156, 340, 380}},
        {R"("x": 170.6, "y": 155.5, "w": 1.7e2, "h": 380.4)", {171, 156, 280, 380}},
        {R"("x": 1.7e2, "y": 20, "w": 20000, "h": 20000)",
         {170, 20, screen.width(), screen.height()}},
        {R"("x": 0, "y": 0, "w": 1e300, "h": -1e300)", {0, 0, screen.width(), 230}},
        {R"("x": 0, "y": 0, "w": 2e9, "h": 9223372036854775807)",
         {0, 0, screen.width(), screen.height()}},
        {R"("x": 1e300, "y": 50, "w": 340, "h": 380)", {right - 340, 50, 340, 380}},
        {R"("x": -1e300, "y": -1e300, "w": 340, "h": 380)",
         {screen.left(), screen.top(), 340, 380}},
    };
    std::string stored = "[";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        stored += (i ? "," : "") + std::string(R"({"id": )") + std::to_string(i + 1) +
                  R"(, "text": "", "color": "yellow", )" + cases[i].geometry + "}";
    const Json notes = Json::parse(stored + "]");
    store_notes(notes);
    start();
    ASSERT_EQ(app->windows.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        NoteWindow& n = note(i);
        EXPECT_EQ(n.window()->geometry(), cases[i].opens) << cases[i].geometry;
        // Its card was drawn ahead at the size it opened at, not the stored one.
        const auto first = first_card(*app, n.id(), n.record());
        ASSERT_TRUE(first);
        EXPECT_EQ(QSize(first->w, first->h), cases[i].opens.size()) << cases[i].geometry;
    }
    EXPECT_EQ(probe(*app).cards_from_ahead(), static_cast<int>(std::size(cases)));
    ASSERT_TRUE(wait_for([&] { return !probe(note(0)).first_layout_pending(); }));
    EXPECT_EQ(probe(note(2)).card_img().size(), QSize(screen.width(), screen.height()));

    // The records keep what they held, number kinds included.
    note(0).save();
    EXPECT_EQ(stored_notes(), notes);
    EXPECT_NE(read_file(notes_file())->find(R"("x": 170.0,)"), std::string::npos);
}

TEST_F(StartTest, BadColourIsCorrectedAtOnceAndBadStyleIsKept) {
    store_notes(Json::parse(R"([{"id": 1, "style": "ink", "color": "yellow"},
                                {"id": 2, "style": "neon", "color": "pink"},
                                {"id": 3}])"));
    write_file(config_file(), R"({"style": "glass", "color": "dusk"})");
    start();
    ASSERT_EQ(app->windows.size(), 3u);

    EXPECT_EQ(probe(note(0)).style_key(), "ink");
    EXPECT_EQ(note(0).record()["color"], "rice");
    EXPECT_EQ(&note(0).palette(), probe(note(0)).style()->find_palette("rice"));

    EXPECT_EQ(probe(note(1)).style_key(), "skeuo");
    EXPECT_EQ(note(1).record()["style"], "neon");
    EXPECT_EQ(note(1).record()["color"], "pink");

    // Absent members come from the settings; the colour is written into the record.
    EXPECT_EQ(probe(note(2)).style_key(), "glass");
    EXPECT_EQ(note(2).record()["color"], "dusk");
    EXPECT_FALSE(note(2).record().contains("style"));
    EXPECT_DOUBLE_EQ(note(2).window()->windowOpacity(), 0.8);
    EXPECT_DOUBLE_EQ(note(0).window()->windowOpacity(), 1.0);

    // In memory at once, in the file with the next save.
    EXPECT_EQ(stored_notes()->at(0)["color"], "yellow");
    note(1).save();
    EXPECT_EQ(stored_notes()->at(0)["color"], "rice");
    EXPECT_EQ(stored_notes()->at(1)["style"], "neon");
}

// Each note's first card is drawn on a worker before its window exists; what the window
// shows must be exactly what it would have drawn itself, also when its state turned out
// otherwise than expected (here the minute changes between the two).
TEST_F(StartTest, CardsDrawnAheadShowExactlyWhatEachNoteDrawsItself) {
    store_notes(Json::parse(R"([
        {"id": 1, "text": "a", "style": "skeuo", "color": "mint"},
        {"id": 2, "text": "b", "style": "ink", "mode": "todo", "w": 420, "h": 300},
        {"id": 3, "text": "c", "style": "glass"},
        {"id": 4, "text": "d", "w": 100, "pinned": false}])"));
    struct Case {
        const char* name;
        std::function<QDateTime()> clock;
        const char* date;
        int from_ahead; // glass never; a card whose minute turned is drawn anew
    };
    int calls = 0;
    const Case cases[] = {
        {"steady clock", {}, "03月05日 09:07", 3},
        {"minute turns after the first reading",
         [&calls] {
             return QDateTime(QDate(2024, 3, 5), calls++ == 0 ? QTime(9, 7, 59) : QTime(9, 8));
         },
         "03月05日 09:08", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock_fn = c.clock;
        start();
        ASSERT_EQ(app->windows.size(), 4u);
        EXPECT_EQ(probe(*app).cards_from_ahead(), c.from_ahead);
        for (std::size_t i = 0; i < 4; ++i) {
            NoteWindow& n = note(i);
            SCOPED_TRACE(n.id());
            CardState state = probe(n).card_state(n.window()->width(), n.window()->height());
            EXPECT_EQ(state.date_text, c.date);
            if (n.decor() == Decor::glass)
                continue; // drawn from a capture of the screen
            EXPECT_EQ(probe(n).render_count(), 1);
            state.reuse_background = false;
            EXPECT_EQ(probe(n).card_img(), render_card(state).image);
            // Nothing is left over for a later window.
            EXPECT_FALSE(app->take_card_ahead(n.id(), state).has_value());
        }
        app.reset();
    }
}

// The first cards of a start are kept for the next one, which draws only their headers
// over them: at the next minute each note still shows exactly what it draws itself.
TEST_F(StartTest, NextStartDrawsItsFirstCardsFromTheKeptOnes) {
    store_notes(Json::parse(R"([
        {"id": 1, "text": "a", "style": "skeuo", "color": "mint"},
        {"id": 2, "text": "b", "style": "ink", "mode": "todo", "w": 420, "h": 300},
        {"id": 3, "text": "c", "style": "glass"}])"));
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    cards_folder = fs::path(cache.path().toStdString()) / "pindrel";
    const CardFiles files(*cards_folder, program_build());
    auto kept_files = [&] {
        int n = 0;
        for (std::size_t i = 0; i < app->windows.size(); ++i) {
            NoteWindow& w = note(i);
            const fs::path file =
                files.file_of(probe(w).card_state(w.window()->width(), w.window()->height()));
            n += !file.empty() && fs::exists(file);
        }
        return n;
    };
    start();
    ASSERT_EQ(app->windows.size(), 3u);
    EXPECT_EQ(probe(*app).cards_from_file(), 0);
    EXPECT_TRUE(wait_for([&] { return kept_files() == 2; })) << "glass is never kept";

    app.reset();
    forget_kept_cards(); // as the next process starts
    clock_fn = [] { return QDateTime(QDate(2024, 3, 5), QTime(9, 8)); };
    start();
    ASSERT_EQ(app->windows.size(), 3u);
    EXPECT_EQ(probe(*app).cards_from_file(), 2);
    for (std::size_t i = 0; i < 2; ++i) {
        NoteWindow& n = note(i);
        SCOPED_TRACE(n.id());
        CardState state = probe(n).card_state(n.window()->width(), n.window()->height());
        EXPECT_EQ(state.date_text, "03月05日 09:08");
        state.reuse_background = false;
        EXPECT_EQ(probe(n).card_img(), render_card(state).image);
    }
    // The data folder holds the user's data alone, the cache folder the cards alone.
    for (const auto& entry : fs::recursive_directory_iterator(data_dir()))
        EXPECT_EQ(entry.path().extension(), ".json") << entry.path();
    for (const auto& entry : fs::directory_iterator(*cards_folder))
        EXPECT_EQ(entry.path().filename().string().rfind("card-", 0), 0u) << entry.path();
}

// Earlier builds kept a picture of the first note's text in the cache folder as body.bin;
// it outlived the note. A start removes it, also when it is a link, and what it names
// stays.
TEST_F(StartTest, StartRemovesTheBodyEarlierBuildsKept) {
    store_notes(Json::parse(R"([{"id": 1, "text": "a"}])"));
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    const fs::path root(cache.path().toStdString());
    cards_folder = root / "pindrel";
    const fs::path body = *cards_folder / "body.bin";
    fs::create_directories(*cards_folder);
    write_file(root / "elsewhere", "x");
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link);
        if (link)
            fs::create_symlink(root / "elsewhere", body);
        else
            write_file(body, "PNDRBODY");
        start();
        EXPECT_FALSE(fs::exists(fs::symlink_status(body)));
        EXPECT_EQ(read_file(root / "elsewhere"), "x");
        app.reset();
        forget_kept_cards();
    }
}

// Notes of one look share one card in memory, from start to start, and one kept file:
// reading the file for each of them would give every note an image of its own.
TEST_F(StartTest, NotesOfOneLookShareOneKeptCard) {
    Json list = Json::array();
    for (int id = 1; id <= 4; ++id)
        list.push_back({{"id", id},
                        {"text", "same"},
                        {"style", "skeuo"},
                        {"color", "yellow"},
                        {"x", 40 * id},
                        {"y", 30 * id}});
    store_notes(list);
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    cards_folder = fs::path(cache.path().toStdString()) / "pindrel";
    auto files = [&] {
        int n = 0;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(*cards_folder, ec))
            n += entry.is_regular_file() && entry.path().filename().string().rfind("card-", 0) == 0;
        return n;
    };
    auto shared = [&] {
        const uchar* first = probe(note(0)).card_img().constBits();
        for (std::size_t i = 1; i < app->windows.size(); ++i)
            if (probe(note(i)).card_img().constBits() != first)
                return false;
        return true;
    };
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        start();
        ASSERT_EQ(app->windows.size(), 4u);
        EXPECT_TRUE(shared());
        // Only the first note reads the kept file; the others share what it read.
        EXPECT_EQ(probe(*app).cards_from_file(), round == 1 ? 0 : 1);
        EXPECT_TRUE(wait_for([&] { return files() == 1; }));
        app.reset();
        forget_kept_cards(); // as the next process starts
    }
}

// Each stored note is on screen as soon as its window is built: the first one paints
// before the second window exists, and the rest follow in the stored order.
TEST_F(StartTest, EachStoredNotePaintsBeforeTheNextOpens) {
    store_notes(Json::parse(R"([{"id": 3, "text": "a"}, {"id": 1, "text": "b"},
                                {"id": 7, "text": "c", "mode": "todo"}])"));
    begin();
    ASSERT_EQ(app->windows.size(), 1u);
    EXPECT_TRUE(app->restoring());
    NoteWindow& first = note(0);
    EXPECT_TRUE(first.window()->isVisible());
    // What each window's first paint saw of the windows open then.
    struct Watch : QObject {
        std::vector<std::size_t> open_at_paint;
        const WindowMap* windows = nullptr;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                open_at_paint.push_back(windows->size());
            return false;
        }
    } watch;
    watch.windows = &app->windows;
    card_surface(first)->installEventFilter(&watch);
    ASSERT_TRUE(wait_for([&] { return !app->restoring(); }));
    ASSERT_FALSE(watch.open_at_paint.empty());
    EXPECT_EQ(watch.open_at_paint.front(), 1u);
    ASSERT_EQ(app->windows.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(note(i).id(), (std::array{3, 1, 7})[i]);
        EXPECT_TRUE(note(i).window()->isVisible());
    }
    EXPECT_EQ(probe(*app).next_id(), 8);
    EXPECT_TRUE(writes.empty());
}

// While stored notes wait for their windows, what the user does with the open ones
// keeps every note: quitting writes the waiting ones back as they were, and closing the
// only open note does not end the program before the rest are up.
TEST_F(StartTest, NotesWaitingForTheirWindowsAreKept) {
    const Json stored = Json::parse(R"([{"id": 1, "text": "open"},
        {"id": 2, "text": "waiting", "extra": [1]}, {"id": 3, "text": "also waiting"}])");
    store_notes(stored);
    begin();
    ASSERT_EQ(app->windows.size(), 1u);
    app->quit_app();
    EXPECT_TRUE(app->ended());
    const std::optional<Json> after_quit = stored_notes();
    ASSERT_TRUE(after_quit && after_quit->size() == 3u);
    EXPECT_EQ(after_quit->at(0)["text"], "open");
    EXPECT_EQ(after_quit->at(1), stored[1]);
    EXPECT_EQ(after_quit->at(2), stored[2]);
    EXPECT_FALSE(app->restoring());
    EXPECT_TRUE(run_timers_due_within(App::RESTORE_WAIT_MS));
    EXPECT_EQ(app->windows.size(), 0u);

    app.reset();
    store_notes(stored);
    begin();
    ASSERT_EQ(app->windows.size(), 1u);
    app->close_note(&note(0));
    EXPECT_FALSE(app->ended());
    ASSERT_TRUE(wait_for([&] { return !app->restoring(); }));
    ASSERT_EQ(app->windows.size(), 2u);
    EXPECT_EQ(note(0).id(), 2);
    EXPECT_EQ(note(1).id(), 3);
    EXPECT_EQ(stored_notes(), Json(Json::array({stored[1], stored[2]})));
    EXPECT_EQ(app->closed_notes().entries().size(), 1u);
}

TEST_F(StartTest, UnpinnedNoteIsNotKeptOnTop) {
    store_notes(Json::parse(R"([{"id": 1, "pinned": false}, {"id": 2}])"));
    start();
    ASSERT_EQ(app->windows.size(), 2u);
    EXPECT_FALSE(note(0).window()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(note(1).window()->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(note(0).window()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(note(0).window()->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(note(0).window()->parentWidget(), app->root.get());
}

TEST_F(StartTest, UnreadableNotesFileFallsBackToTheBackup) {
    write_file(notes_file(), R"({"not": "a list"})");
    write_file(backup_file(), to_stored_text(Json::parse(R"([{"id": 2, "text": "from backup"}])")));
    start();
    ASSERT_EQ(app->windows.size(), 1u);
    EXPECT_EQ(body_editor(note(0))->toPlainText(), "from backup");
    EXPECT_TRUE(writes.empty());
}

} // namespace
} // namespace pindrel::test
