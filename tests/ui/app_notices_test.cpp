// What the user is told of their files, and a save that cannot land: kept in memory,
// tried again, rescued at the end and offered back at the next start.
#include "../core/write_faults_posix.h"
#include "app_fixture.h"
#include "ui/app/notices.h"

#include <QApplication>
#include <QKeyEvent>

namespace pindrel::test {
namespace {

// Keys that carry text beyond ASCII, as an input method gives them.
void type_text(QWidget* widget, const QString& text) {
    // The text goes in the event itself with an unknown key code, so no keyboard layout is
    // involved. sendEvent delivers at once, which is why both events can live on the stack.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// Lists the entries of a folder whose names start with `prefix`; an empty prefix matches every
// entry. A folder that is missing or cannot be read gives an empty list instead of throwing, and
// the order is whatever the file system yields.
std::vector<fs::path> files_in(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(prefix))
            found.push_back(it->path());
    return found;
}

QString qpath(const fs::path& p) {
    return QString::fromStdString(p.string());
}

// A write fault on the data folder, in place between `on` and `off`.
struct Fault {
    const char* name;
    std::function<std::string(const fs::path& dir)> on; // empty, or why it is unavailable
    std::function<void()> off;
};

class NoticeTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(rescue_dir.isValid());
        // Set before any test starts the app, so that rescued text lands in this test's own
        // temporary folder.
        rescue_folders = {fs::path(rescue_dir.path().toStdString()) / "rescued"};
    }

    // Started, with the first note on screen and notices shown from now on.
    App& start_shown() {
        start();
        EXPECT_TRUE(wait_for([this] { return app->tray() != nullptr; }));
        return *app;
    }

    // The causes in the order they were told, repeats included, so a comparison checks number and
    // order together.
    std::vector<std::string> causes() const {
        std::vector<std::string> told;
        for (const Notice& n : app->notices().told())
            told.push_back(n.cause);
        return told;
    }

    QTemporaryDir rescue_dir;
};

// The faults a save meets: a read-only folder and a full disk, each lifted again.
class SaveFaultTest : public NoticeTest, public ::testing::WithParamInterface<int> {
protected:
    // Parameter 0 is the read-only folder, 1 the full disk. The disk is put in place here, before
    // the app starts, and stays usable until fail() fills it; the read-only fault is made only in
    // fail().
    void SetUp() override {
        NoticeTest::SetUp();
        if (!testing::running_as_root() && GetParam() == 1)
            GTEST_SKIP() << "a full disk needs root to mount a small file system";
        if (GetParam() == 1) {
            disk = std::make_unique<testing::SmallDisk>(data_dir(), "256k");
            if (!disk->unavailable.empty())
                GTEST_SKIP() << disk->unavailable;
        }
    }
    // The app goes first, so it is gone before the fault is lifted. lift() works through the two
    // holders and therefore comes before they are destroyed; after a skipped SetUp either may be
    // null.
    void TearDown() override {
        app.reset();
        lift();
        read_only.reset();
        disk.reset();
    }

    void fail() {
        if (GetParam() == 0) {
            read_only = std::make_unique<testing::ReadOnlyFolder>(data_dir());
            ASSERT_EQ(read_only->unavailable, "");
        } else {
            ASSERT_TRUE(disk->fill());
        }
    }
    // Tests call this midway and TearDown calls it again, so it can run twice on one fault. The
    // holders stay alive here.
    void lift() {
        if (read_only)
            read_only->lift();
        if (disk)
            disk->drain();
    }

    std::unique_ptr<testing::ReadOnlyFolder> read_only;
    std::unique_ptr<testing::SmallDisk> disk;
};

TEST_P(SaveFaultTest, AFailedSaveIsToldOnceKeptAndTriedAgainUntilItLands) {
    start_shown();
    // The new note must be in the file before the fault begins, since the checks below read the
    // stored record to see that it kept its old, empty text.
    ASSERT_TRUE(wait_for([&] { return stored_notes().has_value(); }));
    fail();
    QTextEdit* editor = body_editor(note(0));
    type_text(editor, QStringLiteral("abc 写不下"));
    ASSERT_TRUE(wait_for([&] { return app->unsaved(); }));
    EXPECT_EQ(stored_notes()->at(0)["text"], "");
    EXPECT_FALSE(fs::exists(data_dir() / "notes.json.tmp"));

    // More typing fails as well, and tells nothing new.
    type_text(editor, QStringLiteral("!"));
    // Counted before the event loop runs again. `writes` also grows for attempts that fail, so a
    // larger count means another try was made while the fault still held.
    const std::size_t tries = writes.size();
    ASSERT_TRUE(wait_for([&] { return writes.size() > tries; }));
    EXPECT_TRUE(app->unsaved());
    EXPECT_EQ(causes(), std::vector<std::string>{"save-failed"});
    const std::vector<NoticeWindow*> shown = app->notices().windows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0]->isVisible());
    EXPECT_TRUE(shown[0]->windowTitle().contains(qpath(data_dir())))
        << shown[0]->windowTitle().toStdString();
    EXPECT_NE(shown[0]->findChild<QWidget*>(QStringLiteral("notice-open-folder")), nullptr);

    // Nobody types again: the retry alone lands the text once the fault is gone.
    lift();
    // The text expected afterwards includes the "!" typed during the fault: the retry writes what
    // the note holds by then, not the content of the first failed save.
    EXPECT_TRUE(wait_for([&] { return !app->unsaved(); }, 8000));
    EXPECT_EQ(stored_notes()->at(0)["text"], "abc 写不下!");
}

TEST_P(SaveFaultTest, QuitWhileSavesFailRescuesTheTextAndTheNextStartGivesItBack) {
    start_shown();
    ASSERT_TRUE(wait_for([&] { return stored_notes().has_value(); }));
    fail();
    // Quitting follows without a wait, so quit_app() itself has to collect the text from the
    // editor.
    type_text(body_editor(note(0)), QStringLiteral("救我 rescue"));
    app->quit_app();
    EXPECT_TRUE(app->unsaved());
    const std::vector<fs::path> rescued = files_in(rescue_folders[0], "notes.rescued-");
    ASSERT_EQ(rescued.size(), 1u);
    EXPECT_EQ(parse_stored_text(read_file(rescued[0]).value()).value().at(0)["text"],
              "救我 rescue");
    // The app is destroyed while the fault still holds. Were the fault lifted first, a retry could
    // land the text in the data folder, and the next start would have nothing to restore from the
    // rescue.
    app.reset();

    lift();
    start_shown();
    EXPECT_EQ(body_editor(note(0))->toPlainText(), QStringLiteral("救我 rescue"));
    // Already in the notes file with no key typed in this run, so the restored text does not
    // depend on the rescue file any longer.
    EXPECT_EQ(stored_notes()->at(0)["text"], "救我 rescue");
    EXPECT_EQ(causes(), std::vector<std::string>{"rescued"});
    // Kept under its new name, which the notice gives, and never offered again.
    EXPECT_TRUE(files_in(rescue_folders[0], "notes.rescued-").empty());
    const std::vector<fs::path> kept = files_in(rescue_folders[0], "notes.restored-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(app->notices().told()[0].body.contains(qpath(kept[0])));
    // A third start shows that the renamed file is not picked up again: the new app tells nothing.
    app.reset();
    start_shown();
    EXPECT_TRUE(causes().empty());
}

INSTANTIATE_TEST_SUITE_P(Faults, SaveFaultTest, ::testing::Values(0, 1), [](const auto& info) {
    return info.param == 0 ? "ReadOnly" : "DiskFull";
});

TEST_F(NoticeTest, WhatWasSetAsideIsToldWithItsNameFolderAndWhy) {
    struct Case {
        const char* name;
        std::string notes;          // notes.json at the start
        bool changed_while_running; // another program writes notes.json meanwhile
        const char* why;
        bool from_backup;
    };
    const std::string note = R"([{"id": 1, "text": "kept", "x": 10, "y": 10}])";
    // The first text breaks off inside a string and cannot be parsed, the second names "text"
    // twice in one object, and the third is sound until it is replaced while the app runs.
    const Case cases[] = {
        {"unreadable", "[{\"id\": 1, \"text\": \"brok", false, "无法读取", true},
        {"repaired", R"([{"id": 1, "text": "a", "text": "twice"}])", false, "已修复", false},
        {"changed", note, true, "被其他程序修改", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The app must be gone before its folder is emptied. Clearing everything also removes the
        // copy set aside by the previous case, which the search below would otherwise find.
        app.reset();
        for (const fs::path& f : files_in(data_dir(), ""))
            fs::remove_all(f);
        write_file(notes_file(), c.notes);
        write_file(backup_file(), note);
        start_shown();
        // Only the fall back to the backup is told at the start; the notice about the file set
        // aside is expected after the save below.
        EXPECT_EQ(causes(), c.from_backup ? std::vector<std::string>{"from-backup"}
                                          : std::vector<std::string>{});
        if (c.changed_while_running)
            write_file(notes_file(), R"([{"id": 1, "text": "from the editor"}])");
        app->persist();

        // This prefix matches notes.json too, so the copy is picked out by its longer name.
        const std::vector<fs::path> copies = files_in(data_dir(), "notes.");
        const auto copy = std::find_if(copies.begin(), copies.end(), [](const fs::path& p) {
            const std::string n = p.filename().string();
            return n.starts_with("notes.unreadable-") || n.starts_with("notes.changed-");
        });
        ASSERT_NE(copy, copies.end());
        // The newest notice is the one wanted, as the backup case has told another before it.
        const Notice& told = app->notices().told().back();
        EXPECT_EQ(told.title, QStringLiteral("文件已另存"));
        EXPECT_TRUE(told.body.contains(QString::fromStdString(copy->filename().string())))
            << told.body.toStdString();
        EXPECT_TRUE(told.body.contains(QString::fromUtf8(c.why))) << told.body.toStdString();
        EXPECT_TRUE(told.body.contains(qpath(data_dir()))) << told.body.toStdString();
        EXPECT_EQ(told.folder, data_dir());
    }
}

TEST_F(NoticeTest, OneNoticeAMinutePerCauseAndNoneBeforeTheFirstNoteIsShown) {
    // The test moves this clock by hand and Notices reads it by reference, so the gap is checked
    // without waiting.
    std::int64_t now = 0;
    Notices notices(
        [] {
            return NoticeLook{STYLES().front().second.palettes.front().second, {}};
        },
        [&now] { return now; });
    const Notice full{"save-failed", "满", "磁盘已满", data_dir()};
    // With no folder given, this notice must have no button to open one, which is checked on its
    // window below.
    const Notice kept{"set-aside:notes.json", "另存", "notes.json", {}};
    // Told before ready(), so it is held without a window and appears once ready() is called.
    notices.tell(full);
    EXPECT_TRUE(notices.windows().empty());
    notices.ready(nullptr);
    ASSERT_EQ(notices.windows().size(), 1u);

    notices.tell(full);
    notices.tell(kept); // another cause is shown at once, above the first
    // One millisecond short of the gap the repeat is still dropped, leaving two told: one `full`
    // and one `kept`.
    now += Notices::SAME_CAUSE_GAP_MS - 1;
    notices.tell(full);
    ASSERT_EQ(notices.told().size(), 2u);
    const std::vector<NoticeWindow*> shown = notices.windows();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_FALSE(shown[0]->geometry().intersects(shown[1]->geometry()));
    EXPECT_EQ(shown[1]->findChild<QWidget*>(QStringLiteral("notice-open-folder")), nullptr);

    // Now exactly the gap since the first telling, which is enough. The repeats dropped at 0 and
    // at one millisecond short did not restart the count, or this one would be dropped as well.
    now += 1;
    notices.tell(full);
    EXPECT_EQ(notices.told().size(), 3u);
    notices.end();
    EXPECT_TRUE(notices.windows().empty());
}

} // namespace
} // namespace pindrel::test
